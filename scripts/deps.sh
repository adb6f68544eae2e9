#!/usr/bin/env bash
# Installs the Debian packages the suite needs, only those that are missing.
set -euo pipefail

# Only what the build, the tests, the benchmarks and the scripts use; each line says what for.
PAQUETES=(
  build-essential cmake ninja-build ccache pkg-config     # compiler, build, compile cache
  libgtest-dev libbenchmark-dev                           # tests, benchmarks
  libicu-dev libzip-dev libexpat1-dev libfreexl-dev       # tabro_core: Unicode, xlsx/ods parts, xls
  libxlsxwriter-dev zlib1g-dev                            # tabro_core: xlsx writing
  libimgui-dev libstb-dev libglfw3-dev libgl-dev          # velto_ui_common: GUI, PNG screenshots, window
  libcurl4-openssl-dev libfmt-dev fonts-dejavu-core       # velto_servicios: HTTP; formatting, fonts
  libqpdf-dev                                             # velto_ferzo_core: PDF objects (pages, fonts, maps)
  xvfb libgl1-mesa-dri imagemagick                        # smoke tests: virtual X server, screenshot checks
  xclip xdotool                                           # smoke tests: X clipboard and input for the editing test
  openbox wmctrl                                          # walks: a window manager and its close request (Alt+F4)
  procps                                                  # screen tests: ps and pgrep, for the watch on a test's time
  python3 python3-openpyxl sqlite3 python3-pandas         # tests and benchmarks: workbook, SQL and DataFrame peers
  locales                                                 # tabro_core tests: es_ES sources, made by localedef into a decimal-comma locale
  qpdf poppler-utils                                      # velto_dossa_core tests: PDF check, text and page images
  libxml2-utils texlive-latex-recommended texlive-lang-spanish  # velto_dossa_core tests: HTML parse, LaTeX export compiles
  texlive-lang-greek texlive-lang-cyrillic cm-super       # LaTeX export: Greek (LGR) and Cyrillic (T2A) fonts, Type 1 at every size
  texlive-luatex texlive-xetex fonts-lmodern ghostscript  # velto_ferzo_core tests: PDFs of LuaLaTeX, XeLaTeX, dvipdfmx, ps2pdf
  libreoffice-writer-nogui                                # velto_ferzo_core tests: PDFs printed by LibreOffice Writer
  cmark-gfm chromium                                      # velto_dossa_core tests: Markdown tables, HTML printed to PDF
  nodejs                                                  # velto_planca_core tests: the offline form's checks beside the program's
  libreoffice-calc-nogui                                  # tests: workbooks written and read back by LibreOffice
  cron                                                    # velto_rivel_core tests: scheduled tasks in a real crontab
  zip                                                     # velto_ferzo_core tests: a password-protected archive (zip -P)
  pandoc                                                  # marvo_ui tests: headings and tables of the built-in manuals
  jq                                                      # vanta_ui tests: the shared configuration after the theme switch
  tesseract-ocr tesseract-ocr-spa tesseract-ocr-eng       # velto_ferzo_core: OCR engine with Spanish and English data
  desktop-file-utils shared-mime-info xdg-utils           # velto_colvo: desktop and MIME databases; tests: entries validated, xdg-mime
  libglib2.0-bin                                          # colvo_ui tests: gio launches an installed desktop entry
)

faltan=()
# With --bench (scripts/bench.sh): Node.js and npm as well, which install the benchmarks'
# DuckDB peer from npm; only when their commands are missing (a Node.js of another origin serves).
if [[ "${1:-}" == "--bench" ]] && ! { command -v node && command -v npm; } >/dev/null; then
  faltan+=(nodejs npm)
fi
for p in "${PAQUETES[@]}"; do
  estado=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$estado" == "install ok installed" ]] || faltan+=("$p")
done

if ((${#faltan[@]})); then
  echo "Instalando paquetes que faltan: ${faltan[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${faltan[@]}"
fi
