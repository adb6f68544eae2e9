// The inspector's "Parámetros de Ejecución": the editor of the selected node's recipe step
// or advanced block, built from column and alias pickers, formula boxes with a column insert
// row and a hand-off to the formula laboratory.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace rivel_ui {

namespace {

using tabro::PasoReceta;
using O = rivel::OperacionAvanzadaRivel;

// How many columns get an insert button. The pickers still list every column; for a formula, a
// name past the twelfth has to be typed.
constexpr std::size_t kColumnasInsertables = 12;

// Measured from the current cursor position, so it has to be asked for where the widget is about
// to be drawn and not stored for later rows.
float ancho_panel() { return ImGui::GetContentRegionAvail().x - velto::MarcoTarjeta{}.margen_interior; }

// The names of an enumeration's values, in value order.
template <class E, std::size_t N>
struct Nombres {
    // The two arrays run in parallel: the text at a given index names the value at the same index.
    // The picker returns that index, so an entry added to one array must be added to the other at
    // the same place.
    std::array<E, N> valores;
    std::array<const char*, N> textos;
};
constexpr Nombres<tabro::TipoColumna, 7> kNombresTipo{
    {tabro::TipoColumna::Automatico, tabro::TipoColumna::Texto, tabro::TipoColumna::Numero,
     tabro::TipoColumna::Moneda, tabro::TipoColumna::Porcentaje, tabro::TipoColumna::Fecha,
     tabro::TipoColumna::Booleano},
    {"Automático", "Texto", "Número", "Moneda", "Porcentaje", "Fecha", "Booleano"}};
constexpr Nombres<tabro::TipoUnion, 6> kNombresUnion{
    {tabro::TipoUnion::Izquierda, tabro::TipoUnion::Interna, tabro::TipoUnion::Derecha, tabro::TipoUnion::Completa,
     tabro::TipoUnion::AntiIzquierda, tabro::TipoUnion::SemiIzquierda},
    {"Izquierda (LEFT JOIN)", "Interna (INNER JOIN)", "Derecha (RIGHT JOIN)", "Completa (FULL OUTER)",
     "Solo sin cruce (ANTI LEFT)", "Solo con cruce (SEMI LEFT)"}};
constexpr Nombres<rivel::OperadorLogico, 4> kNombresOperador{
    {rivel::OperadorLogico::And, rivel::OperadorLogico::Or, rivel::OperadorLogico::Xor, rivel::OperadorLogico::Not},
    {"Y lógico (AND — ambas verdaderas)", "O lógico (OR — al menos una)", "O exclusivo (XOR — exactamente una)",
     "Negación (NOT — invierte condición A)"}};
constexpr Nombres<rivel::ModoUnirRamas, 3> kNombresUnirRamas{
    {rivel::ModoUnirRamas::AnexarFilas, rivel::ModoUnirRamas::AnexarSinDuplicados,
     rivel::ModoUnirRamas::CruzarPorClave},
    {"Anexar filas (A + B)", "Anexar y quitar duplicados", "Cruzar por columna clave (Join Izq.)"}};
constexpr Nombres<rivel::ModoCiclo, 2> kNombresCiclo{
    {rivel::ModoCiclo::RepetirNVeces, rivel::ModoCiclo::IterarPorVudiv},
    {"Repetir fórmula N veces (con parada opcional)", "Iterar por vudiv de columna (Subtotales/Fx)"}};

// What one frame of the editor works with.
struct Editor {
    // Except for the result below, the editor holds only references and views into the caller's
    // data. It must not outlive the call that creates it, and raising cambiado here raises the
    // caller's own flag.
    const std::string& id_nodo;
    std::span<const std::string> columnas;
    std::span<const std::string> alias;
    const velto::PaletaSuite& paleta;
    bool& cambiado;
    // Stays empty unless a laboratory button is clicked, and then holds a copy of that formula.
    // The caller can thus tell "not asked" from an empty formula sent for testing.
    std::optional<std::string> laboratorio;

    // A picker over `opciones`; a plain text box when there are none.
    void selector(const char* id, std::span<const std::string> opciones, std::string& campo) {
        // With no table yet there are no columns to offer, and the step must still be editable, so
        // the name is typed by hand.
        if (opciones.empty()) {
            ImGui::SetNextItemWidth(ancho_panel());
            if (ImGui::InputText((std::string("##") + id).c_str(), &campo)) cambiado = true;
            return;
        }
        // The field's present text is the face of the closed picker even when it is not one of the
        // options. A column missing from the current table therefore stays visible and is kept
        // until another is picked.
        if (auto i = velto::desplegable_nodo(id_nodo, id, campo.c_str(), opciones, ancho_panel() - 4.0f)) {
            campo = opciones[*i];
            cambiado = true;
        }
    }
    void columna(const char* id, const char* etiqueta, std::string& campo) {
        ImGui::TextUnformatted(etiqueta);
        selector(id, columnas, campo);
    }
    void caja(const char* etiqueta, std::string& campo, const char* pista = nullptr) {
        ImGui::TextUnformatted(etiqueta);
        ImGui::SetNextItemWidth(ancho_panel());
        // Every box has the same inner name, so its label is what makes the id unique. Two boxes
        // with one label in the same step would be taken for a single widget.
        ImGui::PushID(etiqueta);
        if (ImGui::InputTextWithHint("##caja", pista ? pista : "", &campo)) cambiado = true;
        ImGui::PopID();
    }
    void casilla(const char* etiqueta, bool& campo) {
        if (ImGui::Checkbox(etiqueta, &campo)) cambiado = true;
    }
    template <class E, std::size_t N>
    void opciones(const char* id, const Nombres<E, N>& nombres, E& campo) {
        // The position found is used directly to index the texts, so a table passed here has to
        // list every value its field can take.
        const auto actual = std::ranges::find(nombres.valores, campo) - nombres.valores.begin();
        std::vector<std::string> textos(nombres.textos.begin(), nombres.textos.end());
        if (auto i = velto::desplegable_nodo(id_nodo, id, nombres.textos[static_cast<std::size_t>(actual)], textos,
                                             ancho_panel() - 4.0f)) {
            campo = nombres.valores[*i];
            cambiado = true;
        }
    }
    void formula(const char* id, std::string& campo, int filas = 3) {
        // Room for the given number of text lines plus the padding above and below. Longer
        // formulas scroll inside the box.
        const float alto = ImGui::GetTextLineHeight() * static_cast<float>(filas) + ImGui::GetStyle().FramePadding.y * 2;
        if (ImGui::InputTextMultiline(id, &campo, ImVec2(ancho_panel(), alto))) cambiado = true;
    }
    void insertar_columna(std::string& campo) { insertar_columna_formula(columnas, campo, cambiado); }
    void boton_laboratorio(const std::string& campo) {
        if (ImGui::Button("Probar en Laboratorio fx...")) laboratorio = campo;
    }
    // The box, the column buttons and the laboratory button act on the same string in this order,
    // so what is handed to the laboratory includes any edit made earlier in the frame.
    void formula_completa(const char* id, std::string& campo) {
        formula(id, campo);
        insertar_columna(campo);
        boton_laboratorio(campo);
    }
    void nota(const char* texto, float tam) {
        velto::texto_estilo(texto, tam, velto::EstiloFuente::Normal, paleta.texto_suave);
    }

    // From here on there is one overload for each kind of step or block, chosen by std::visit. A
    // new alternative in either variant does not compile until it has its overload. These first
    // two have nothing to edit, so they only explain themselves.
    void operator()(PasoReceta::EliminarFilasVacias&) { nota("Elimina filas donde todas las celdas están vacías.", 12); }
    void operator()(PasoReceta::EliminarDuplicados&) {
        nota("Conserva únicamente la primera aparición de cada fila exactamente igual.", 12);
    }
    void operator()(PasoReceta::FiltrarContiene& p) {
        // An absent column means that every column is searched. Unticking the box needs some
        // column to start from: the first of the table, or an empty name when there is none.
        // Ticking it again discards the chosen column.
        bool cualquiera = !p.columna;
        if (ImGui::Checkbox("Buscar en cualquier columna", &cualquiera)) {
            p.columna = cualquiera ? std::nullopt
                                   : std::optional<std::string>(columnas.empty() ? std::string() : columnas.front());
            cambiado = true;
        }
        // Tested again after the checkbox, since that may have just set or cleared the column; the
        // picker then appears or goes in the same frame.
        if (p.columna) columna("filt_col", "Columna:", *p.columna);
        caja("Texto requerido:", p.texto);
    }
    void operator()(PasoReceta::RenombrarColumna& p) {
        columna("ren_act", "Columna actual:", p.actual);
        caja("Nuevo nombre:", p.nuevo);
    }
    void operator()(PasoReceta::EliminarColumna& p) { columna("del_col", "Columna a quitar:", p.nombre); }
    void operator()(PasoReceta::CambiarTipoColumna& p) {
        columna("tip_col", "Columna:", p.nombre);
        ImGui::TextUnformatted("Nuevo tipo:");
        opciones("tip_val", kNombresTipo, p.tipo);
    }
    void operator()(PasoReceta::AgregarColumnaCalculada& p) {
        caja("Nombre de nueva columna (o existente a sobrescribir):", p.nombre);
        ImGui::Dummy(ImVec2(0, 4));
        ImGui::TextUnformatted("Tipo resultado:");
        opciones("calc_tipo", kNombresTipo, p.tipo);
        ImGui::Dummy(ImVec2(0, 4));
        ImGui::TextUnformatted("Fórmula:");
        formula_completa("##formula", p.formula);
    }
    void operator()(PasoReceta::UnirTabla& p) {
        ImGui::TextUnformatted("Alias tabla derecha:");
        // Calls the picker directly because its options are the aliases of the linked tables and
        // not the columns.
        selector("unir_alias", alias, p.alias_tabla_derecha);
        columna("unir_izq", "Clave izquierda (principal):", p.columna_izquierda);
        // Typed by hand: the only column names the editor receives are those of the current table,
        // not those of the table on the right.
        caja("Clave derecha:", p.columna_derecha);
        ImGui::TextUnformatted("Tipo de unión:");
        opciones("unir_tipo", kNombresUnion, p.tipo);
        caja("Prefijo columnas derechas:", p.prefijo_derecha);
        casilla("Solo primera coincidencia", p.solo_primera_coincidencia);
    }
    void operator()(PasoReceta::AnexarTabla& p) {
        ImGui::TextUnformatted("Alias tabla a anexar:");
        selector("anexar_alias", alias, p.alias_tabla);
    }
    void operator()(PasoReceta::OrdenarPorColumna& p) {
        columna("ord_col", "Columna:", p.columna);
        // The list is the last run's table: a column a calculated step makes is not in it before.
        nota("Las columnas que crea un paso calculado aparecen en la lista al ejecutar el flujo.", 11);
        // Two radio buttons over one flag. Clicking the one already active also counts as a
        // change, although the value stays the same.
        if (ImGui::RadioButton("Ascendente", p.ascendente)) {
            p.ascendente = true;
            cambiado = true;
        }
        ImGui::SameLine();
        if (ImGui::RadioButton("Descendente", !p.ascendente)) {
            p.ascendente = false;
            cambiado = true;
        }
    }
    void operator()(PasoReceta::TransformarTextoColumna& p) {
        using T = tabro::TransformacionTexto::Tipo;
        columna("tr_col", "Columna:", p.columna);
        ImGui::TextUnformatted("Transformación:");
        constexpr std::array<std::pair<T, const char*>, 5> kOpciones = {{{T::RecortarEspacios, "Recortar espacios (Trim)"},
                                                                         {T::Mayusculas, "MAYÚSCULAS"},
                                                                         {T::Minusculas, "minúsculas"},
                                                                         {T::Titulo, "Tipo Título"},
                                                                         {T::RellenarVacios, "Rellenar vacíos"}}};
        for (const auto& [tipo, texto] : kOpciones) {
            if (ImGui::RadioButton(texto, p.transformacion.tipo == tipo)) {
                // The transformation is replaced only when another kind is chosen, so clicking
                // "Rellenar vacíos" again keeps the filler the user typed. Arriving from a
                // different kind starts it at "N/D", and the kinds that need no filler get an
                // empty one.
                if (p.transformacion.tipo != tipo) {
                    p.transformacion = {tipo, tipo == T::RellenarVacios ? "N/D" : ""};
                }
                cambiado = true;
            }
        }
        if (p.transformacion.tipo == T::RellenarVacios) caja("Valor de relleno:", p.transformacion.relleno);
    }
    void operator()(PasoReceta::FiltrarFormula& p) {
        ImGui::TextUnformatted("Condición booleana (tabro_engine):");
        formula_completa("##formula", p.formula);
    }

    void operator()(O::CondicionalSi& b) {
        ImGui::TextUnformatted("Condición lógica por fila (ej. =[Cantidad] >= 8):");
        formula_completa("##condicion", b.formula_condicion);
        ImGui::Dummy(ImVec2(0, 4));
        caja("Etiqueta puerto Sí:", b.etiqueta_verdadero);
        caja("Etiqueta puerto No:", b.etiqueta_falso);
    }
    void operator()(O::PuertaLogica& b) {
        ImGui::TextUnformatted("Operador lógico:");
        opciones("gate_op", kNombresOperador, b.operador);
        ImGui::TextUnformatted("Condición A:");
        formula("##condicion_a", b.condicion_a, 2);
        // Negation takes a single condition, so the second box is hidden. Its text is not erased
        // and comes back when another operator is chosen.
        if (b.operador != rivel::OperadorLogico::Not) {
            ImGui::TextUnformatted("Condición B:");
            formula("##condicion_b", b.condicion_b, 2);
        }
        caja("Columna bandera booleana (opcional):", b.columna_bandera);
        // The column buttons add to condition A only. Their ids depend just on the column's place,
        // so a second row for condition B would need an id scope of its own.
        insertar_columna(b.condicion_a);
    }
    void operator()(O::SelectorSwitch& b) {
        columna("sw_col", "Columna a evaluar:", b.columna);
        caja("Valor para Rama A:", b.caso_a);
        caja("Valor para Rama B:", b.caso_b);
        casilla("Distinguir MAYÚSCULAS/minúsculas", b.sensible_mayusculas);
    }
    void operator()(O::BifurcarRama& b) {
        nota("Envía copias independientes de la tabla hacia Rama A y Rama B en paralelo.", 11.5f);
        caja("Nombre Rama A:", b.etiqueta_rama_a);
        caja("Nombre Rama B:", b.etiqueta_rama_b);
    }
    void operator()(O::UnirRamas& b) {
        ImGui::TextUnformatted("Estrategia de unión (Entrada A + Entrada B):");
        opciones("merge_modo", kNombresUnirRamas, b.modo);
        // The key column matters only when crossing by key. In the other modes its picker is
        // hidden and the stored name is left alone.
        if (b.modo == rivel::ModoUnirRamas::CruzarPorClave) {
            columna("merge_key", "Columna clave común:", b.columna_clave);
        }
    }
    void operator()(O::CicloBucle& b) {
        ImGui::TextUnformatted("Tipo de ciclo:");
        opciones("ciclo_modo", kNombresCiclo, b.modo);
        if (b.modo == rivel::ModoCiclo::IterarPorVudiv) {
            columna("ciclo_grp", "Iterar por cada valor único de:", b.columna_vudiv);
        } else {
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted("Iteraciones máximas (1-100):");
            ImGui::SameLine();
            // Clamped while still a 64-bit value, so that the narrowing to int cannot overflow.
            // This affects only what is shown: a stored 5000 appears as 100 and stays 5000 until
            // the field is edited.
            int n = static_cast<int>(std::clamp<std::uint64_t>(b.iteraciones, 0, 100));
            ImGui::SetNextItemWidth(70.0f);
            if (ImGui::DragInt("##iteraciones", &n, 0.25f, 1, 100)) {
                // A number typed into the field can pass the limits of DragInt, so it is clamped
                // once more before being stored: 0 becomes 1 and 250 becomes 100.
                b.iteraciones = static_cast<std::uint64_t>(std::clamp(n, 1, 100));
                cambiado = true;
            }
            caja("Condición agregada de parada temprana (opcional):", b.condicion_parada, "Ej. =MIN([Saldo]) >= 0");
        }
        // The target column and the formula below belong to both kinds of loop, so they stay
        // outside the branch.
        caja("Columna destino a actualizar / crear:", b.columna_objetivo);
        ImGui::TextUnformatted("Fórmula aplicada en cada iteración / vudiv:");
        formula_completa("##formula_iteracion", b.formula_iteracion);
    }
    void operator()(O::CompuertaValidacion& b) {
        ImGui::TextUnformatted("Regla global sobre toda la tabla (ej. =CONTAR([SKU]) > 0):");
        // The box and the insert row are called one by one instead of through formula_completa,
        // which leaves this rule without a laboratory button.
        formula("##regla", b.formula_agregada);
        insertar_columna(b.formula_agregada);
        casilla("Detener flujo con error si la validación falla", b.detener_si_falla);
        caja("Mensaje de alerta si falla:", b.mensaje_alerta);
    }
    void operator()(O::EtiquetarRama& b) {
        caja("Columna de etiqueta:", b.columna_etiqueta);
        caja("Valor fijo para esta rama:", b.valor_etiqueta);
    }
};

}  // namespace

// Draws one small button per column; a click appends the bracketed name to the end of the formula,
// not at the text cursor. With no columns nothing is drawn, not even the caption.
void insertar_columna_formula(std::span<const std::string> columnas, std::string& formula, bool& cambiado) {
    if (columnas.empty()) return;
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    const ImVec4 c = ImGui::GetStyleColorVec4(ImGuiCol_Text);
    // Turns a colour channel from the 0 to 1 range of ImGui into a byte. Adding 0.5 rounds to the
    // nearest instead of cutting off: 0.5 gives 127.5 + 0.5 = 128. The clamp keeps out-of-range
    // style values from wrapping around.
    const auto canal = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    velto::texto_estilo("Insertar columna:", 11.0f, velto::EstiloFuente::Normal,
                        velto::ColorRgba{canal(c.x), canal(c.y), canal(c.z), canal(c.w)});
    // The right limit in screen coordinates, taken once at the start of a row, because the
    // available width shrinks as the cursor advances along it.
    const float derecha = ImGui::GetCursorScreenPos().x + ancho_panel();
    for (std::size_t i = 0; i < std::min(columnas.size(), kColumnasInsertables); ++i) {
        const std::string texto = "[" + columnas[i] + "]";
        ImGui::PushID(static_cast<int>(i));
        const float ancho = ImGui::CalcTextSize(texto.c_str()).x + ImGui::GetStyle().FramePadding.x * 2.0f;
        // The cursor is first placed after the previous button to learn where this one would
        // start, and a new line is begun if it would not fit: starting at 250 with a width of 80
        // and a limit of 320, it would end at 330 and wraps. The first button stays where it is,
        // however wide.
        if (i > 0) {
            ImGui::SameLine();
            if (ImGui::GetCursorScreenPos().x + ancho > derecha) ImGui::NewLine();
        }
        if (ImGui::SmallButton(texto.c_str())) {
            formula += texto;
            cambiado = true;
        }
        ImGui::PopID();
    }
}

// Edits the node in place and raises the flag on any change. The return value is a formula to open
// in the laboratory, or nothing when its button was not clicked.
std::optional<std::string> mostrar_parametros_nodo(rivel::NodoRivel& nodo, std::span<const std::string> columnas,
                                                   std::span<const std::string> alias,
                                                   const velto::PaletaSuite& paleta, bool& cambiado) {
    velto::texto_estilo("Parámetros de Ejecución", 12.5f, velto::EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    Editor editor{nodo.id, columnas, alias, paleta, cambiado, std::nullopt};
    // Keeps the ids of the editor's widgets apart from those of the other inspector sections,
    // which share the same child region.
    ImGui::PushID("parametros");
    // A node with an advanced block shows that block's editor; its ordinary step is consulted only
    // when there is none.
    if (nodo.avanzada) {
        // The editor is passed as a named object, not a temporary, so the formula that its
        // overload stores in laboratorio is still there to be returned. The visit edits the fields
        // of the active alternative and never switches to another.
        std::visit(editor, nodo.avanzada->operacion);
    } else {
        std::visit(editor, nodo.paso.paso);
    }
    ImGui::PopID();
    // A member of a local object is not moved automatically on return, so the move is spelled out
    // to avoid copying the formula.
    return std::move(editor.laboratorio);
}

}  // namespace rivel_ui
