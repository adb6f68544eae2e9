// The wizard's window: title bar, the steps column, the pages (folder, components,
// shortcuts and file types, confirmation, progress, finish) and the button row.
#include <imgui.h>

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "ui/vistas.hpp"
#include "velto_servicios/modulos.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"

namespace colvo {

namespace {

// Draws the installer's views from the app's state: title bar, steps column, current page and
// button row. mostrar_pagina() and mostrar_botones() both switch on app.pagina, so page and
// buttons belong together. Texts, ticks and the language are edited directly in the app, while
// dialogs, button clicks and window actions are returned as small request values for the caller to
// apply. The pages do no navigation and start no job themselves. Texts come in pairs, Spanish and
// English, and app.t() picks one at each draw.
constexpr float kMargen = 14.0f;
// Height of the title row; with 8 of padding above and below, the whole bar is 28 + 16 = 44 high.
constexpr float kAltoTitulo = 28.0f;

velto::ColorRgba acento() { return velto::color_modulo(kModuloColor); }

void titulo_pagina(const AppInstalador& app, Texto titulo, Texto subtitulo, const velto::PaletaSuite& paleta) {
    velto::texto_estilo(app.t(titulo), 19.0f, velto::EstiloFuente::Negrita, paleta.texto);
    velto::texto_estilo(app.t(subtitulo), 12.5f, velto::EstiloFuente::Normal, paleta.texto_suave);
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
}

// Lets ImGui edit a std::string in place. When the text outgrows its buffer, ImGui raises the
// resize event and this resizes the string, whose address arrives in UserData. Other events are
// ignored.
int al_editar_texto(ImGuiInputTextCallbackData* datos) {
    if (datos->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* texto = static_cast<std::string*>(datos->UserData);
        texto->resize(static_cast<std::size_t>(datos->BufTextLen));
        // resize() may move the characters to new memory, so ImGui must be given the new address;
        // with the old one it would write to freed memory.
        datos->Buf = texto->data();
    }
    return 0;
}

Texto nombre_pagina(PaginaAsistente p) {
    switch (p) {
        case PaginaAsistente::Carpeta: return {"Carpeta", "Folder"};
        case PaginaAsistente::Componentes: return {"Componentes", "Components"};
        case PaginaAsistente::Accesos: return {"Accesos y tipos de archivo", "Shortcuts & file types"};
        case PaginaAsistente::Confirmar: return {"Confirmar", "Confirm"};
        case PaginaAsistente::Progreso: return {"Progreso", "Progress"};
        case PaginaAsistente::Final: return {"Finalizar", "Finish"};
        case PaginaAsistente::Error: return {"Error", "Error"};
    }
    // Reached for a value outside the enum. The switch has no default, so a compiler can warn when
    // a new page lacks a case.
    return {"", ""};
}

Texto nombre_modo(const AppInstalador& app) {
    // Asked first because the mode switch below has no case for an update.
    if (app.actualiza()) return {"Actualización", "Update"};
    switch (app.modo) {
        case ModoInstalador::Instalar: return {"Instalación", "Installation"};
        case ModoInstalador::Modificar: return {"Modificar instalación", "Modify installation"};
        case ModoInstalador::Desinstalar: return {"Desinstalación", "Uninstall"};
    }
    return {"", ""};
}

// Both texts change in the app as the user types. Nothing is checked here; siguiente() does that
// when the page is left. A browse click is recorded in s, and the dialog is asked for after
// drawing.
void pagina_carpeta(AppInstalador& app, const velto::PaletaSuite& paleta, SolicitudesPagina& s) {
    const bool modificar = app.modo == ModoInstalador::Modificar;
    titulo_pagina(app, {"Carpeta de instalación", "Installation folder"},
                  modificar ? Texto{"Se modificará esta instalación de Suite Velto para el usuario actual.",
                                    "This Suite Velto installation of the current user will be modified."}
                            : Texto{"Suite Velto se instala solo para el usuario actual, sin permisos de administrador.",
                                    "Suite Velto is installed for the current user only, without administrator rights."},
                  paleta);
    // 160 is kept free for the button beside the field: 600 available gives a field of 440, and
    // 800 gives the cap of 560.
    const float ancho = std::min(560.0f, ImGui::GetContentRegionAvail().x - 160.0f);
    velto::texto_estilo(app.t({"Carpeta de instalación:", "Installation folder:"}), 12.5f, velto::EstiloFuente::Normal,
                        paleta.texto);
    // In modify mode the folder is shown but can be neither edited nor browsed. The same bool
    // closes the block below, as ImGui needs each BeginDisabled() matched by an EndDisabled().
    if (modificar) ImGui::BeginDisabled();
    campo_texto("##colvo_carpeta", app.texto_carpeta, ancho);
    ImGui::SameLine();
    if (velto::boton_icono_texto(velto::IconoSuite::Carpeta, app.t({"Elegir carpeta...", "Browse folder..."}), acento(),
                                 paleta)
            .clic)
        s.dialogo = DialogoColvo::Carpeta;
    if (modificar) ImGui::EndDisabled();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    velto::texto_estilo(app.t({"Carpeta del paquete (origen):", "Package folder (source):"}), 12.5f,
                        velto::EstiloFuente::Normal, paleta.texto);
    // Both browse buttons carry the same label, and ImGui derives ids from labels; this scope
    // keeps the second from sharing the first one's id.
    ImGui::PushID("origen");
    campo_texto("##colvo_origen", app.texto_origen, ancho, app.t({"Ej. ~/Descargas/Suite_Velto_Portable",
                                                                   "E.g. ~/Downloads/Suite_Velto_Portable"}));
    ImGui::SameLine();
    if (velto::boton_icono_texto(velto::IconoSuite::Carpeta, app.t({"Elegir carpeta...", "Browse folder..."}), acento(),
                                 paleta)
            .clic)
        s.dialogo = DialogoColvo::Origen;
    ImGui::PopID();
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    velto::texto_estilo(modificar ? app.t({"El origen solo hace falta para agregar programas o recursos.",
                                           "The source is only needed to add programs or resources."})
                                  : app.t({"Los programas, manuales y ejemplos se copian desde esa carpeta; no se ejecuta "
                                           "nada del paquete.",
                                           "Programs, manuals and examples are copied from that folder; nothing of the "
                                           "package is run."}),
                        11.5f, velto::EstiloFuente::Normal, paleta.texto_suave);
    if (app.actualiza()) {
        // The version installed and the one the package brings, as their change logs name them.
        const auto version = [&](const std::optional<std::string>& v) {
            return v ? *v : std::string(app.t({"(versión desconocida)", "(unknown version)"}));
        };
        ImGui::Dummy(ImVec2(0.0f, 10.0f));
        // The format text is picked by language at run time, so fmt cannot check it while
        // compiling and needs fmt::runtime. Both languages must keep two {} in the same order:
        // installed version, then package version.
        velto::texto_estilo(fmt::format(fmt::runtime(app.t({"Esta carpeta ya tiene Suite Velto {} instalada: se "
                                                            "actualizará a la versión {} con los archivos del paquete "
                                                            "que difieran, y tus archivos se conservan.",
                                                            "This folder already holds Suite Velto {}: it will be "
                                                            "updated to version {} with the package's files that "
                                                            "differ, and your files are kept."})),
                                        version(app.version_carpeta), version(app.version_paquete)),
                            12.5f, velto::EstiloFuente::Negrita, paleta.ambar);
    }
}

// Why a program of the package is not offered, or stays as installed.
const char* nota_programa(const AppInstalador& app, std::size_t i) {
    // Null means no note: either no package contents were read or the program is available in
    // them.
    if (!app.contenido_paquete) return nullptr;
    const EstadoEnPaquete estado = app.contenido_paquete->programas[i];
    if (estado == EstadoEnPaquete::Disponible) return nullptr;
    // Tested before the reason for the absence: an installed program stays, whether the package
    // lacks it or holds a link in its place.
    if (app.instalada.modulos[i]) {
        return app.t({"No está en el paquete: se conserva el instalado.", "Not in the package: the installed one stays."});
    }
    return estado == EstadoEnPaquete::Enlace
               ? app.t({"Enlace simbólico en el paquete: no se instala.", "A symbolic link in the package: not installed."})
               : app.t({"No está en el paquete.", "Not in the package."});
}

// Ticks for programs, manuals and samples, written straight into app.seleccion. Programs that
// programa_elegible() rejects are greyed out, with a note that says why.
void pagina_componentes(AppInstalador& app, const velto::PaletaSuite& paleta) {
    titulo_pagina(app, {"Componentes", "Components"},
                  {"Marca los programas y recursos que quieres instalados.",
                   "Tick the programs and resources you want installed."},
                  paleta);
    const auto modulos = velto::tabla_modulos();
    // EndTable() may be called only when BeginTable() returned true, so it sits inside the block.
    if (ImGui::BeginTable("##colvo_modulos", 3, ImGuiTableFlags_SizingStretchSame)) {
        for (std::size_t i = 0; i < modulos.size(); ++i) {
            ImGui::TableNextColumn();
            const velto::ModuloSuite& m = modulos[i];
            // The program checkboxes are all labelled ##modulo, so the index is what makes their
            // ids differ.
            ImGui::PushID(static_cast<int>(i));
            const ImVec2 p = ImGui::GetCursorScreenPos();
            velto::pintar_icono_modulo(ImGui::GetWindowDrawList(), ImVec2(p.x, p.y + 2.0f),
                                       ImVec2(p.x + 20.0f, p.y + 22.0f), m.indice);
            // The icon goes straight to the draw list, which does not move the cursor; this empty
            // item reserves its space.
            ImGui::Dummy(ImVec2(22.0f, 22.0f));
            ImGui::SameLine();
            bool marcado = app.seleccion.modulos[i];
            // Kept in a local so that BeginDisabled() and EndDisabled() are decided by the same
            // answer.
            const bool elegible = app.programa_elegible(i);
            if (!elegible) ImGui::BeginDisabled();
            if (ImGui::Checkbox("##modulo", &marcado)) app.seleccion.modulos[i] = marcado;
            if (!elegible) ImGui::EndDisabled();
            ImGui::SameLine();
            velto::texto_estilo(m.nombre, 13.0f, velto::EstiloFuente::Negrita, elegible ? paleta.texto : paleta.texto_suave,
                                false);
            velto::texto_estilo(m.descripcion_en_idioma(app.ingles()), 11.0f, velto::EstiloFuente::Normal,
                                paleta.texto_suave);
            if (const char* nota = nota_programa(app, i)) velto::texto_estilo(nota, 11.0f, velto::EstiloFuente::Normal, paleta.ambar);
            ImGui::Dummy(ImVec2(0.0f, 6.0f));
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    ImGui::Checkbox(app.t({"Manuales de usuario (docs/)##docs", "User manuals (docs/)##docs"}), &app.seleccion.docs);
    ImGui::SameLine(0.0f, 24.0f);
    ImGui::Checkbox(app.t({"Archivos de ejemplo (ejemplos/)##ejemplos", "Sample files (ejemplos/)##ejemplos"}),
                    &app.seleccion.ejemplos);
    velto::texto_estilo(app.t({"Las plantillas, los textos legales y el registro de cambios se instalan siempre.",
                               "Templates, legal texts and the change log are always installed."}),
                        11.5f, velto::EstiloFuente::Normal, paleta.texto_suave);
    // Without package contents, as in a modify run without a source, there is nothing to count or
    // list.
    if (!app.contenido_paquete) return;
    const ContenidoPaquete& c = *app.contenido_paquete;
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    const std::string n = std::to_string(c.disponibles()) + "/" + std::to_string(kNumModulos);
    velto::texto_estilo(n + app.t({" programas del paquete se pueden instalar.", " programs of the package can be installed."}),
                        11.5f, velto::EstiloFuente::Normal, paleta.texto_suave);
    if (c.enlaces.empty()) return;
    std::string lista;
    // The separator goes before each name but the first: a and b give "a, b".
    for (const std::string& e : c.enlaces) lista += (lista.empty() ? "" : ", ") + e;
    velto::texto_estilo(app.t({"Se omitirán por ser enlaces simbólicos (solo se copian archivos y carpetas reales): ",
                               "Left out for being symbolic links (only real files and folders are copied): "}) +
                            lista,
                        11.5f, velto::EstiloFuente::Normal, paleta.ambar);
}

void pagina_accesos(AppInstalador& app, const velto::PaletaSuite& paleta) {
    titulo_pagina(app, {"Accesos y tipos de archivo", "Shortcuts & file types"},
                  {"Cómo aparece Suite Velto en el escritorio de este usuario.",
                   "How Suite Velto shows on this user's desktop."},
                  paleta);
    struct Opcion {
        Texto etiqueta;
        Texto detalle;
        // Points into app.seleccion, so a click changes the choice directly; the table lives for
        // this one draw.
        bool* valor;
    };
    const std::array<Opcion, 3> opciones = {{
        {{"Entradas en el menú de aplicaciones##menu", "Applications menu entries##menu"},
         {"Una entrada por programa, más \"Desinstalar Suite Velto\".",
          "One entry per program, plus \"Uninstall Suite Velto\"."},
         &app.seleccion.menu},
        {{"Accesos directos en el escritorio##escritorio", "Desktop shortcuts##escritorio"},
         {"Un acceso por programa en la carpeta del escritorio.", "One shortcut per program in the desktop folder."},
         &app.seleccion.escritorio},
        {{"Abrir los documentos de la suite con sus programas##tipos",
          "Open the suite's documents with their programs##tipos"},
         {".vtbr, .vrcp, .vdss, .vslk, .vrvl, .vdsh, .vplc, .vfrz y .vctr; ningún otro tipo cambia de programa.",
          ".vtbr, .vrcp, .vdss, .vslk, .vrvl, .vdsh, .vplc, .vfrz and .vctr; no other type changes program."},
         &app.seleccion.tipos_archivo},
    }};
    for (const Opcion& o : opciones) {
        ImGui::Checkbox(app.t(o.etiqueta), o.valor);
        ImGui::Indent(28.0f);
        velto::texto_estilo(app.t(o.detalle), 11.5f, velto::EstiloFuente::Normal, paleta.texto_suave);
        ImGui::Unindent(28.0f);
        ImGui::Dummy(ImVec2(0.0f, 8.0f));
    }
}

// Shows the folder as plain text with no field to change it: the uninstall works on the folder the
// constructor settled on. Next from here starts the run after siguiente() has checked that folder
// once more.
void pagina_confirmar(AppInstalador& app, const velto::PaletaSuite& paleta) {
    titulo_pagina(app, {"Desinstalar Suite Velto", "Uninstall Suite Velto"},
                  {"Se retirará todo lo que el instalador registró para esta instalación.",
                   "Everything the installer recorded for this installation will be removed."},
                  paleta);
    velto::texto_estilo(app.t({"Carpeta de instalación:", "Installation folder:"}), 12.5f, velto::EstiloFuente::Normal,
                        paleta.texto);
    velto::texto_estilo(app.texto_carpeta, 13.0f, velto::EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    velto::texto_estilo(app.t({"Se conservan tu configuración, tus plantillas personales y cualquier archivo tuyo dentro "
                               "de la carpeta; el texto final los nombra.",
                               "Your settings, your personal templates and any file of yours inside the folder are "
                               "kept; the final text names them."}),
                        12.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
}

void pagina_registro(AppInstalador& app, const velto::PaletaSuite& paleta, float alto) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_control.vec4());
    ImGui::BeginChild("##colvo_registro", ImVec2(0.0f, alto), true);
    for (const TextoDoble& l : app.registro) {
        // The first character of the Spanish text picks the color in both languages: ! amber, +
        // green, * light blue, anything else the normal text color. A line's mark must therefore
        // stay in its Spanish text.
        const velto::ColorRgba c = l.es.starts_with('!')   ? paleta.ambar
                                   : l.es.starts_with('+') ? paleta.verde
                                   : l.es.starts_with('*') ? paleta.azul_claro
                                                           : paleta.texto;
        velto::texto_estilo(app.mostrado(l), 12.0f, velto::EstiloFuente::Normal, c);
    }
    // Follows new lines only while the view is within 4 pixels of the end, so a user who scrolled
    // up to read is not pulled down. Without a job the position is left alone.
    if (app.trabajo && ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4.0f) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
    ImGui::PopStyleColor();
}

void pagina_progreso(AppInstalador& app, const velto::PaletaSuite& paleta) {
    titulo_pagina(app, nombre_modo(app), {"Trabajando; no cierres la ventana.", "Working; do not close the window."},
                  paleta);
    const float w = ImGui::GetContentRegionAvail().x;
    const ImVec2 a = ImGui::GetCursorScreenPos();
    ImDrawList* lista = ImGui::GetWindowDrawList();
    lista->AddRectFilled(a, ImVec2(a.x + w, a.y + 8.0f), paleta.fondo_control.u32(), 4.0f);
    // No fraction yet counts as 0 and draws just the track; the clamp keeps a value beyond 1 from
    // painting past it. With w = 400, a fraction of 0.25 fills 100 pixels.
    const float f = std::clamp(app.fraccion.value_or(0.0f), 0.0f, 1.0f);
    if (f > 0.0f) lista->AddRectFilled(a, ImVec2(a.x + w * f, a.y + 8.0f), acento().u32(), 4.0f);
    ImGui::Dummy(ImVec2(w, 16.0f));
    pagina_registro(app, paleta, std::max(120.0f, ImGui::GetContentRegionAvail().y - 8.0f));
}

void pagina_final(AppInstalador& app, const velto::PaletaSuite& paleta) {
    // A missing result counts as not completed.
    const bool exito = app.resultado && app.resultado->exito;
    titulo_pagina(app, exito ? Texto{"Listo", "Done"} : Texto{"No se completó", "Not completed"},
                  {"Resultado del proceso:", "Outcome of the run:"}, paleta);
    if (app.resultado)
        velto::texto_estilo(app.mostrado(app.resultado->texto), 13.0f, velto::EstiloFuente::Normal,
                            exito ? paleta.verde : paleta.ambar);
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    // finalizar() repeats this test at the click, so a tick has no effect if the program's file is
    // gone by then.
    if (app.puede_iniciar_marvo()) {
        ImGui::Checkbox(app.t({"Abrir Velto Marvo al finalizar##marvo", "Open Velto Marvo when finishing##marvo"}),
                        &app.iniciar_marvo);
        ImGui::Dummy(ImVec2(0.0f, 6.0f));
    }
    if (app.estado_lanzamiento)
        velto::texto_estilo(app.mostrado(*app.estado_lanzamiento), 12.0f, velto::EstiloFuente::Normal,
                            velto::kRojoAviso);
    velto::texto_estilo(app.t({"Registro:", "Log:"}), 12.0f, velto::EstiloFuente::Negrita, paleta.texto_suave);
    pagina_registro(app, paleta, std::max(100.0f, ImGui::GetContentRegionAvail().y - 8.0f));
}

// The sole page when the arguments could not be read: the subtitle gives the usage, and the reason
// for the refusal follows.
void pagina_error(AppInstalador& app, const velto::PaletaSuite& paleta) {
    titulo_pagina(app, {"No se pudo leer la línea de órdenes", "The command line could not be read"},
                  {"Uso: velto_colvo [--modificar | --desinstalar] [--ruta <carpeta>] [--origen <carpeta>]",
                   "Usage: velto_colvo [--modify | --uninstall] [--path <folder>] [--source <folder>]"},
                  paleta);
    if (app.error_argumentos)
        velto::texto_estilo(app.mostrado(*app.error_argumentos), 13.0f, velto::EstiloFuente::Normal, velto::kRojoAviso);
}

}  // namespace

// A text field that edits the string itself. Returns ImGui's answer, true when the text changed in
// this frame. A null pista becomes an empty hint.
bool campo_texto(const char* id, std::string& texto, float ancho, const char* pista) {
    ImGui::SetNextItemWidth(ancho);
    // A std::string has room for capacity() characters plus the closing zero, hence the + 1: a
    // capacity of 15 gives ImGui 16 bytes. Beyond that the callback resizes the string before
    // ImGui writes more.
    return ImGui::InputTextWithHint(id, pista ? pista : "", texto.data(), texto.capacity() + 1,
                                    ImGuiInputTextFlags_CallbackResize, al_editar_texto, &texto);
}

// Draws the bar across the window's width and returns the window button that was used. The
// language toggle works on app.idioma directly, so it needs no request.
SolicitudesBarraTitulo mostrar_barra_titulo(AppInstalador& app, velto::ContextoVentana& ventana,
                                            const velto::PaletaSuite& paleta) {
    SolicitudesBarraTitulo s;
    ImDrawList* lista = ImGui::GetWindowDrawList();
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetWindowWidth();
    // The bar's content goes to channel 1, so that channel 0, which ImGui paints first, is free
    // for what must lie beneath it. cerrar_fondo_barra() gets the same list at the end.
    lista->ChannelsSplit(2);
    lista->ChannelsSetCurrent(1);
    const float alto = kAltoTitulo + 2.0f * 8.0f;
    velto::zona_arrastre_ventana(ventana, a, ImVec2(a.x + ancho, a.y + alto), "colvo_arrastre");
    const bool maximizada = ventana.maximizada.value_or(false);
    const ImVec2 p(a.x + kMargen, a.y + 8.0f);
    velto::pintar_icono_modulo(lista, ImVec2(p.x, p.y + 3.0f), ImVec2(p.x + 22.0f, p.y + 25.0f), kModuloColor);
    // Centres a text line in the row: a height of 16 gives (28 - 16) * 0.5 = 6 below p.y. "Ag" has
    // a capital and a descender, so it stands for a full line.
    const float y_texto = p.y + (kAltoTitulo - velto::medir_texto("Ag", 15.0f).y) * 0.5f;
    velto::dibujar_texto(lista, ImVec2(p.x + 30.0f, y_texto), "Velto Colvo", 15.0f, velto::EstiloFuente::Negrita,
                         paleta.texto);
    // The name starts at 30; its measured width and a gap of 8 follow. It is measured in the bold
    // style it is drawn with, or the subtitle could overlap it.
    const float x_sub = p.x + 38.0f + velto::medir_texto("Velto Colvo", 15.0f, velto::EstiloFuente::Negrita).x;
    const std::string sub = std::string(app.t({"Instalador de Suite Velto", "Suite Velto Setup"})) + " · " +
                            app.t(nombre_modo(app));
    velto::dibujar_texto(lista, ImVec2(x_sub, y_texto + 3.0f), sub, 11.5f, velto::EstiloFuente::Normal, acento());

    // Window buttons at the right edge, the language toggle before them.
    ImGui::SetCursorScreenPos(ImVec2(a.x + ancho - kMargen - velto::kAnchoBotonesVentana, p.y + 2.0f));
    s.ventana = velto::botones_ventana(paleta, maximizada, app.t({"Cerrar Velto Colvo", "Close Velto Colvo"}));
    ImGui::SetCursorScreenPos(ImVec2(a.x + ancho - kMargen - velto::kAnchoBotonesVentana - 42.0f, p.y + 3.0f));
    (void)velto::boton_idioma(app.idioma, paleta);
    velto::cerrar_fondo_barra(lista, a, ancho, a.y + alto, paleta);
    return s;
}

// One row per page of app.paginas(), so the column follows the mode: five steps for install and
// modify, three for uninstall, one after an argument error.
void mostrar_pasos(const AppInstalador& app, const velto::PaletaSuite& paleta) {
    velto::texto_estilo(app.t(nombre_modo(app)), 14.0f, velto::EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    const auto orden = app.paginas();
    // Position of the current page; steps before it count as done. On the third page, index 2,
    // steps 0 and 1 are green, 2 has the accent color and the rest are outlines.
    const auto actual = std::ranges::find(orden, app.pagina) - orden.begin();
    for (std::size_t i = 0; i < orden.size(); ++i) {
        const bool es_actual = static_cast<std::ptrdiff_t>(i) == actual;
        const bool hecha = static_cast<std::ptrdiff_t>(i) < actual;
        const ImVec2 p = ImGui::GetCursorScreenPos();
        ImDrawList* lista = ImGui::GetWindowDrawList();
        const ImVec2 centro(p.x + 11.0f, p.y + 11.0f);
        if (es_actual || hecha) {
            lista->AddCircleFilled(centro, 11.0f, (es_actual ? acento() : paleta.verde).u32());
        } else {
            lista->AddCircle(centro, 11.0f, paleta.borde.u32(), 0, 1.5f);
        }
        const std::string n = std::to_string(i + 1);
        const ImVec2 m = velto::medir_texto(n, 11.5f, velto::EstiloFuente::Negrita);
        velto::dibujar_texto(lista, ImVec2(centro.x - m.x * 0.5f, centro.y - m.y * 0.5f), n, 11.5f,
                             velto::EstiloFuente::Negrita, es_actual || hecha ? velto::kBlanco : paleta.texto_suave);
        velto::dibujar_texto(lista, ImVec2(p.x + 30.0f, centro.y - velto::medir_texto("Ag", 12.5f).y * 0.5f),
                             app.t(nombre_pagina(orden[i])), 12.5f,
                             es_actual ? velto::EstiloFuente::Negrita : velto::EstiloFuente::Normal,
                             es_actual ? paleta.texto : paleta.texto_suave);
        // The row was painted through the draw list, so this item moves the cursor on: 22 for the
        // circle and 12 of space below it.
        ImGui::Dummy(ImVec2(0.0f, 34.0f));
    }
}

// Draws the one page that app.pagina names. Just pagina_carpeta() can record a request; the other
// pages leave s empty.
SolicitudesPagina mostrar_pagina(AppInstalador& app, const velto::PaletaSuite& paleta) {
    SolicitudesPagina s;
    switch (app.pagina) {
        case PaginaAsistente::Carpeta: pagina_carpeta(app, paleta, s); break;
        case PaginaAsistente::Componentes: pagina_componentes(app, paleta); break;
        case PaginaAsistente::Accesos: pagina_accesos(app, paleta); break;
        case PaginaAsistente::Confirmar: pagina_confirmar(app, paleta); break;
        case PaginaAsistente::Progreso: pagina_progreso(app, paleta); break;
        case PaginaAsistente::Final: pagina_final(app, paleta); break;
        case PaginaAsistente::Error: pagina_error(app, paleta); break;
    }
    // Drawn under whichever page is shown, so the reason for a refused Next appears beside what
    // must be corrected.
    if (app.aviso) {
        ImGui::Dummy(ImVec2(0.0f, 8.0f));
        velto::texto_estilo(app.mostrado(*app.aviso), 12.5f, velto::EstiloFuente::Normal, velto::kRojoAviso);
    }
    return s;
}

// Builds the row for the page, then draws it aligned to the right. The app is const here: a click
// changes nothing yet and is returned as an action.
SolicitudesBotones mostrar_botones(const AppInstalador& app, const velto::PaletaSuite& paleta) {
    SolicitudesBotones s;
    using B = BotonAsistente;
    struct Boton {
        Texto texto;
        bool destacado;
        B accion;
    };
    std::vector<Boton> botones;
    const auto orden = app.paginas();
    const bool primera = !orden.empty() && app.pagina == orden.front();
    switch (app.pagina) {
        case PaginaAsistente::Carpeta:
        case PaginaAsistente::Componentes:
            botones = {{{"Cancelar", "Cancel"}, false, B::Cancelar}, {{"Siguiente", "Next"}, true, B::Siguiente}};
            // Goes between Cancel and Next. Componentes gets it because Carpeta comes before it;
            // Carpeta is the first page and gets none.
            if (!primera) botones.insert(botones.begin() + 1, {{"Atrás", "Back"}, false, B::Atras});
            break;
        case PaginaAsistente::Accesos:
            botones = {{{"Cancelar", "Cancel"}, false, B::Cancelar},
                       {{"Atrás", "Back"}, false, B::Atras},
                       {app.modo == ModoInstalador::Modificar ? Texto{"Aplicar cambios", "Apply changes"}
                        : app.actualiza()                       ? Texto{"Actualizar", "Update"}
                                                                : Texto{"Instalar", "Install"},
                        true, B::Siguiente}};
            break;
        case PaginaAsistente::Confirmar:
            // No Back here: Confirmar is the first page of an uninstall.
            botones = {{{"Cancelar", "Cancel"}, false, B::Cancelar},
                       {{"Desinstalar", "Uninstall"}, true, B::Siguiente}};
            break;
        case PaginaAsistente::Progreso: break;
        case PaginaAsistente::Final:
        case PaginaAsistente::Error:
            botones = {{{"Finalizar", "Finish"}, true, B::Finalizar}};
            // Offered after a run that did not complete; on the error page puede_volver() is
            // false.
            if (app.puede_volver()) botones.insert(botones.begin(), {{"Atrás", "Back"}, false, B::Atras});
            break;
    }
    float ancho = 0.0f;
    // Each button takes its text plus 36 of padding, and 8 for the gap: texts of 50 and 60 give 94
    // + 104 = 198. The size 13 must match the one the buttons are drawn with, or the row would
    // miss its place at the right.
    for (const Boton& b : botones) ancho += velto::medir_texto(app.t(b.texto), 13.0f).x + 36.0f + 8.0f;
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowWidth() - kMargen - ancho));
    for (std::size_t i = 0; i < botones.size(); ++i) {
        const Boton& b = botones[i];
        if (i > 0) ImGui::SameLine(0.0f, 8.0f);
        ImGui::PushStyleColor(ImGuiCol_Button, (b.destacado ? acento() : paleta.fondo_control).vec4());
        ImGui::PushStyleColor(ImGuiCol_Text, (b.destacado ? velto::kBlanco : paleta.texto).vec4());
        ImGui::PushFont(velto::fuente_suite(13.0f));
        // The action's number ends the id: Siguiente gives ##boton2, as the enum counts from 0.
        const std::string etiqueta =
            std::string(app.t(b.texto)) + "##boton" + std::to_string(static_cast<int>(b.accion));
        // A folder that is no installation cannot be uninstalled: the page says why.
        const bool bloqueado = b.accion == B::Siguiente && app.pagina == PaginaAsistente::Confirmar && app.aviso;
        // aviso is set by the constructor or by a refused siguiente(), so a folder found not to be
        // an installation greys the button out.
        if (bloqueado) ImGui::BeginDisabled();
        const bool clic = ImGui::Button(etiqueta.c_str(), ImVec2(velto::medir_texto(app.t(b.texto), 13.0f).x + 36.0f, 30.0f));
        if (bloqueado) ImGui::EndDisabled();
        ImGui::PopFont();
        ImGui::PopStyleColor(2);
        if (clic) s.boton = b.accion;
    }
    return s;
}

}  // namespace colvo
