#!/bin/bash
# Makes the producer PDFs from their sources with the real tools, and with pdftotext the
# word list of each (one word a line, as pdftotext -layout reads it) for machines without it.
#   hacer.sh [-o DEST] [NAME...]
# writes the fixtures named (all when none is) into DEST, beside this script when not given.
set -euo pipefail

FUENTES=$(cd "$(dirname "$0")" && pwd)
DEST=$FUENTES
if [ "${1:-}" = -o ]; then
    DEST=$(mkdir -p "$2" && cd "$2" && pwd)
    shift 2
fi
export SOURCE_DATE_EPOCH=1700000000 FORCE_SOURCE_DATE=1 TZ=UTC LC_ALL=C.UTF-8
TRABAJO=$(mktemp -d)
trap 'rm -rf "$TRABAJO"' EXIT

# A fresh folder per fixture holding a copy of its source; prints its path.
carpeta() {
    local c="$TRABAJO/$1"
    mkdir -p "$c" && cp "$FUENTES/$2" "$c/" && echo "$c"
}

# pdflatex NAME SOURCE.tex: one run (no cross references in these documents).
con_pdflatex() {
    local c; c=$(carpeta "$1" "$2")
    (cd "$c" && pdflatex -interaction=nonstopmode -halt-on-error -jobname="$1" "$2" >/dev/null) ||
        { tail -n 20 "$c/$1.log" >&2; return 1; }
    cp "$c/$1.pdf" "$DEST/"
}

# lualatex or xelatex with fontspec: ENGINE NAME SOURCE.tex.
con_fontspec() {
    local c; c=$(carpeta "$2" "$3")
    (cd "$c" && "$1" -interaction=nonstopmode -halt-on-error -jobname="$2" "$3" >/dev/null) ||
        { tail -n 20 "$c/$2.log" >&2; return 1; }
    cp "$c/$2.pdf" "$DEST/"
}

hacer_pdflatex_ot1() { con_pdflatex pdflatex_ot1 pdflatex_ot1.tex; }
hacer_pdflatex_t1() { con_pdflatex pdflatex_t1 pdflatex_t1.tex; }
hacer_pdflatex_t2a() { con_pdflatex pdflatex_t2a pdflatex_t2a.tex; }
hacer_pdflatex_lgr() { con_pdflatex pdflatex_lgr pdflatex_lgr.tex; }
hacer_pdflatex_polaco() { con_pdflatex pdflatex_polaco pdflatex_polaco.tex; }
hacer_pdflatex_microtype() { con_pdflatex pdflatex_microtype pdflatex_microtype.tex; }
hacer_pdflatex_matematicas() { con_pdflatex pdflatex_matematicas pdflatex_matematicas.tex; }
hacer_pdflatex_tabla() { con_pdflatex pdflatex_tabla pdflatex_tabla.tex; }
hacer_lualatex_lm() { con_fontspec lualatex lualatex_lm fontspec_lm.tex; }
hacer_lualatex_dejavu() { con_fontspec lualatex lualatex_dejavu fontspec_dejavu.tex; }
hacer_xelatex_lm() { con_fontspec xelatex xelatex_lm fontspec_lm.tex; }
hacer_xelatex_dejavu() { con_fontspec xelatex xelatex_dejavu fontspec_dejavu.tex; }

# latex to DVI, then dvipdfmx.
hacer_dvipdfmx_t1() {
    local c; c=$(carpeta dvipdfmx_t1 dvi_t1.tex)
    (cd "$c" && latex -interaction=nonstopmode -halt-on-error dvi_t1.tex >/dev/null &&
        dvipdfmx -q -o dvipdfmx_t1.pdf dvi_t1.dvi)
    cp "$c/dvipdfmx_t1.pdf" "$DEST/"
}

# latex to DVI, dvips to PostScript, Ghostscript's ps2pdf to PDF.
hacer_ghostscript_t1() {
    local c; c=$(carpeta ghostscript_t1 dvi_t1.tex)
    (cd "$c" && latex -interaction=nonstopmode -halt-on-error dvi_t1.tex >/dev/null &&
        dvips -q -o dvi_t1.ps dvi_t1.dvi && ps2pdf dvi_t1.ps ghostscript_t1.pdf)
    cp "$c/ghostscript_t1.pdf" "$DEST/"
}

# LibreOffice headless with a private profile and HOME (another LibreOffice running takes
# no call of ours, nothing of the user's is read): NAME SOURCE FILTER... (the export filter last).
con_soffice() {
    local nombre=$1 fuente=$2; shift 2
    local c; c=$(carpeta "$nombre" "$fuente")
    HOME="$c" soffice -env:UserInstallation="file://$c/perfil" --headless --norestore "$@" --outdir "$c/salida" \
        "$c/$fuente" >/dev/null 2>&1
    cp "$c/salida/${fuente%.*}.pdf" "$DEST/$nombre.pdf"
}

# Writer: the HTML read as a text document (not Writer/Web), exported with Writer's PDF filter.
hacer_writer_tabla() { con_soffice writer_tabla writer_tabla.html --infilter="HTML (StarWriter)" --convert-to pdf:writer_pdf_Export; }
# Calc: the flat spreadsheet, whose page style has no header or footer.
hacer_calc_tabla() { con_soffice calc_tabla calc_tabla.fods --convert-to pdf:calc_pdf_Export; }

# Chromium headless with a profile and HOME of its own, without the date, title and page
# number it prints by default.
con_chromium() {
    local c; c=$(carpeta "$1" "$1.html")
    HOME="$c" chromium --headless --no-sandbox --disable-gpu --user-data-dir="$c/perfil" --no-pdf-header-footer \
        --print-to-pdf="$c/$1.pdf" "file://$c/$1.html" >/dev/null 2>&1
    cp "$c/$1.pdf" "$DEST/"
}
hacer_chromium_tabla() { con_chromium chromium_tabla; }
hacer_chromium_alfabetos() { con_chromium chromium_alfabetos; }

# Mixed producers: two pdflatex pages around a LibreOffice Writer page, joined by qpdf.
hacer_mixto() {
    local piezas="$TRABAJO/piezas"
    mkdir -p "$piezas"
    (DEST="$piezas" && hacer_pdflatex_t1 && hacer_writer_tabla && hacer_pdflatex_ot1)
    qpdf --empty --pages "$piezas/pdflatex_t1.pdf" "$piezas/writer_tabla.pdf" "$piezas/pdflatex_ot1.pdf" -- \
        "$DEST/mixto.pdf"
}

TODOS=(pdflatex_ot1 pdflatex_t1 pdflatex_t2a pdflatex_lgr pdflatex_polaco pdflatex_microtype pdflatex_matematicas
    pdflatex_tabla lualatex_lm lualatex_dejavu xelatex_lm xelatex_dejavu dvipdfmx_t1 ghostscript_t1 writer_tabla
    calc_tabla chromium_tabla chromium_alfabetos mixto)
if [ $# -gt 0 ]; then NOMBRES=("$@"); else NOMBRES=("${TODOS[@]}"); fi

for n in "${NOMBRES[@]}"; do
    declare -F "hacer_$n" >/dev/null || { echo "hacer.sh: no fixture named $n" >&2; exit 2; }
done
for n in "${NOMBRES[@]}"; do
    "hacer_$n"
    if command -v pdftotext >/dev/null; then
        # Words: maximal runs of letters, marks and digits.
        pdftotext -layout "$DEST/$n.pdf" - | grep -oP '[\p{L}\p{M}\p{N}]+' >"$DEST/$n.palabras.txt" || true
    fi
done
