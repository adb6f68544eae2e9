#!/usr/bin/env bash
# A user's walk through velto_dossa under a virtual X server with real pointer and keyboard
# input (xdotool), on a 1280x800 screen: the demo, a KPI section added and moved up with
# "^", two KPI cards and a mode chosen in a combo, a row's context menu, code mode with a
# \groupby snippet and typed markup (a Polish and Greek name, a callout longer than a page,
# exported as PDF; letters with combining accents and Unicode blanks, exported as LaTeX,
# compiled by pdflatex and seen in the light look), the report wizard through its three
# steps, the PDF and HTML exports through the in-window file dialog, then, under a window
# manager (openbox), the close asked about while the report is unsaved (cancelled from the
# title bar and from Alt+F4, after which Ctrl+A still works in a text box), the hand-off to
# velto_tabro beside it, and the window manager's close, answered by discarding. Every step
# leaves a screenshot in the output folder; the exports are checked with pdfinfo/pdftoppm
# and for their text.
#   dossa_ui/tests/paseo.sh build/test/bin/velto_dossa /tmp/paseo_dossa
set -u
programa="$(realpath "$1")"
salida="$(realpath -m "$2")"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_requiere Xvfb xdotool xclip import pdfinfo pdftoppm pdftotext
command -v zenity >/dev/null && { echo "zenity presente: el paseo usa el diálogo propio"; exit 77; }
pantalla_entorno
pantalla_paseo
pantalla_gestor
mkdir -p "$salida/trabajo"
# Exports land in the working folder, where the in-window dialog starts.
cd "$salida/trabajo"

"$programa" >"$salida/salida.txt" 2>&1 &
pid=$!
al_salir_matar "$pid"
w=$(ventana_principal "Velto Dossa") || { echo "no apareció la ventana principal"; exit 1; }

clic 960 92 1;  foto 01_demo                   # "Demo Ejecutivo"
clic 137 501 1; foto 02_kpis_agregados         # "+ KPIs": a new block at the end, selected
clic 1081 309 1; clic 1081 309 1               # "+ Añadir Indicador KPI" twice
foto 03_tarjetas_kpi
clic 1130 404 1; foto 04_lista_modos           # the first card's mode combo
clic 1095 508 1; foto 05_formula_fx            # "Fórmula fx personalizada"
rueda 130 700 6
clic 204 593 1; clic 204 555 1; clic 204 517 1 # "^" three times: the KPIs rise to 4th
foto 06_orden
clic 110 479 3; foto 07_menu_fila              # the row's context menu
tecla Escape
clic 579 56 1;  foto 08_modo_codigo            # "Código LaTeX"
clic 409 247 1                                 # "+ \groupby"
clic 440 740 1                                 # below the last line: the cursor at the end
escribir '\groupby{Region}{Unidades}[3]'
tecla Return
foto 09_codigo_escrito
# A name in Polish and Greek and a callout longer than a page, exported as PDF at once: the
# file is moved aside so that the later export of the wizard's report starts afresh.
# The name goes through the clipboard: xdotool would type its characters by remapping a
# spare key, which a loaded machine reads too late.
printf '%s' $'Cliente: \u0141ukasz Wi\u015bniewski, \u03a3\u03c4\u03b1\u03c4\u03b9\u03c3\u03c4\u03b9\u03ba\u03ae' |
  xclip -i -selection clipboard
tecla ctrl+v
tecla Return
escribir '\begin{callout}[Aviso largo]{warning}'
tecla Return
for i in $(seq 1 70); do escribir "linea $i del aviso"; tecla Return; done
escribir '\end{callout}'
tecla Return
foto 09b_codigo_unicode_y_aviso
clic 205 92 1; clic 357 616 1                  # "Exportar PDF", "Guardar"
esperar "pdfinfo '$salida/trabajo'/*.pdf >/dev/null 2>&1" 60 "no se exportó el PDF del código"
mv "$salida/trabajo"/*.pdf "$salida/codigo.pdf"
# Letters pasted as a base and a combining accent, an em space, a figure space, a line
# separator and a next-line character, exported as LaTeX source, in the light look and back.
printf '%s' $'Producci\u006f\u0301n: Cafe\u0301\u2003Espan\u0303a\u2028Pe\u0301rez\u0085Go\u0301mez\u2007fin' |
  xclip -i -selection clipboard
clic 440 740 1                                 # back in the editor, at its end
tecla ctrl+End
tecla ctrl+v
tecla Return
foto 09c_letras_compuestas
clic 709 92 1; clic 357 616 1                  # "LaTeX (.tex)", "Guardar"
esperar "grep -qs 'end{document}' '$salida/trabajo'/*.tex" 60 "no se exportó el LaTeX del código"
mv "$salida/trabajo"/*.tex "$salida/codigo_latex.tex"
clic 1140 19 1; foto 09d_letras_claro          # the light look
clic 1140 19 1
clic 85 56 1;   foto 10_asistente_tipo         # "Asistente de Reporte"
clic 1000 662 1; foto 11_asistente_tema        # "Siguiente ->"
clic 1000 662 1; foto 12_asistente_secciones   # "Siguiente ->"
clic 940 662 1; foto 13_generado              # "Generar Reporte Profesional"
clic 205 92 1;  foto 14_dialogo_pdf            # "Exportar PDF"
# "Guardar" in the in-window dialog; the background job has written the file once it reads
# as a whole PDF (pdfinfo needs its trailer) or HTML document.
clic 357 616 1
esperar "pdfinfo '$salida/trabajo'/*.pdf >/dev/null 2>&1" 60 "no se exportó el PDF"
clic 327 92 1;  clic 357 616 1                 # "HTML Imprimible"
esperar "grep -qs '</html>' '$salida/trabajo'/*.html" 60 "no se exportó el HTML"
esperar_cuadros 4
foto 15_exportado

# The generated report is unsaved: closing asks first. The question's answers, left to right.
GUARDAR_Y_CERRAR="533 440"; DESCARTAR="711 440"; CANCELAR="816 440"
sigue_abierto() { esperar_cuadros 4; kill -0 "$pid" 2>/dev/null || { echo "se cerró sin preguntar: $1"; exit 1; }; }
clic 1246 19 1; foto 16_pregunta_cierre        # the title bar's close button
sigue_abierto "botón de cierre"
clic $CANCELAR
sigue_abierto "Cancelar"
alt_f4;   foto 17_pregunta_alt_f4        # the window manager's close
sigue_abierto "Alt+F4"
clic $CANCELAR
# Ctrl+A after Alt+F4: the whole name in the save dialog's box is selected (End first drops
# the selection it opens with) and replaced by the one typed.
tecla ctrl+s
tecla End
tecla ctrl+a
escribir "tras_alt_f4.vdss"
foto 18_guardar_tras_alt_f4
tecla Return
esperar "[[ -s '$salida/trabajo/tras_alt_f4.vdss' ]]" 30 "Ctrl+A no funcionó tras Alt+F4: $(ls "$salida/trabajo")"

# The table handed to velto_tabro, which starts from beside this program.
clic 897 19 1
entrega_recibida "^Velto Tabro$" velto_tabro
foto 19_entregado_a_tabro
wmctrl -c "Velto Tabro"                        # nothing to save there: it closes at once
esperar "! kill -0 $pid_recibido 2>/dev/null" 30 "velto_tabro no se cerró"

# A change, then the window manager's close answered by discarding it.
clic 465 56 1                                  # "Editor Visual" marks the template changed
wmctrl -c "Velto Dossa"
sigue_abierto "cierre del gestor"
foto 20_pregunta_gestor
pulsar $DESCARTAR                              # the window closes on the release
esperar "! kill -0 $pid 2>/dev/null" 30 "no se cerró tras descartar"
wait "$pid" || { echo "velto_dossa terminó con error"; exit 1; }

pdf=$(ls "$salida/trabajo"/*.pdf 2>/dev/null | head -1)
html=$(ls "$salida/trabajo"/*.html 2>/dev/null | head -1)
[[ -s "$pdf" ]] || { echo "no se exportó el PDF"; exit 1; }
[[ -s "$html" ]] || { echo "no se exportó el HTML"; exit 1; }
paginas=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
(( paginas >= 1 )) || { echo "PDF sin páginas"; exit 1; }
pdftoppm -r 40 -png "$pdf" "$salida/pagina"
grep -q "<html" "$html" || { echo "HTML sin documento"; exit 1; }
# The code's PDF: the Polish and Greek name read back whole, the callout goes on over the
# next page with every line.
pdftoppm -r 40 -png "$salida/codigo.pdf" "$salida/codigo"
texto=$(pdftotext -enc UTF-8 "$salida/codigo.pdf" -)
for esperado in $'\u0141ukasz Wi\u015bniewski' $'\u03a3\u03c4\u03b1\u03c4\u03b9\u03c3\u03c4\u03b9\u03ba\u03ae' \
                "linea 1 del aviso" "linea 70 del aviso" "(continúa)"; do
  grep -qF "$esperado" <<<"$texto" || { echo "falta '$esperado' en el PDF del código"; exit 1; }
done
# The LaTeX source keeps every pasted letter (no box in place of an accent) and compiles;
# pdftotext reads the letters composed and the blanks as blanks.
if grep -q 'VeltoSinLetra{}' "$salida/codigo_latex.tex"; then
  echo "el LaTeX escribe cajas: $(grep -o '.\{20\}VeltoSinLetra{}.\{10\}' "$salida/codigo_latex.tex" | head -3)"; exit 1
fi
if command -v pdflatex >/dev/null; then
  (cd "$salida" && pdflatex -interaction=nonstopmode -halt-on-error -no-shell-escape codigo_latex.tex >codigo_latex.txt 2>&1) ||
    { echo "pdflatex no compiló codigo_latex.tex: $(tail -5 "$salida/codigo_latex.txt")"; exit 1; }
  pdftoppm -r 40 -png "$salida/codigo_latex.pdf" "$salida/codigo_latex"
  texto=$(pdftotext -enc UTF-8 "$salida/codigo_latex.pdf" -)
  for esperado in "Producción: Café" "España" "Pérez" "Gómez" "fin"; do
    grep -qF "$esperado" <<<"$texto" || { echo "falta '$esperado' en el PDF del LaTeX"; exit 1; }
  done
fi
echo "paseo completo: $paginas páginas; capturas en $salida"
