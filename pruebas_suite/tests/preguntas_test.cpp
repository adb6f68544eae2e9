// The questions that guard the user's work, in every program, as one table. Each row is a
// program with its document made unsaved the way a user makes it (a pre-filled field typed
// over, a cell changed, a comparison's options changed...), one question it asks (its close,
// a replacement of the document: open, new, template, example, a hand-off's document; the
// control centre's own) and what its document holds. Behind the question nothing typed,
// pressed, clicked, wheeled, dragged or dropped changes the document, only one question
// stands at a time, "Cancelar" leaves the document as it was and still unsaved, and Enter
// after it changes nothing. And the programs that hold no document close at once.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cierre_prueba.hpp"
#include "clics_prueba.hpp"
#include "colvo_ui/app.hpp"
#include "cotra_ui/app.hpp"
#include "cotra_ui/solicitudes.hpp"
#include "crontab_falso.hpp"
#include "dossa_ui/app.hpp"
#include "dossa_ui/solicitudes.hpp"
#include "entorno_programa.hpp"
#include "ferzo_ui/app.hpp"
#include "marvo_ui/app.hpp"
#include "planca_ui/app.hpp"
#include "plataforma_prueba.hpp"
#include "rivel_ui/app.hpp"
#include "sulko_ui/app.hpp"
#include "sulko_ui/solicitudes.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_ui/app.hpp"
#include "vanta_ui/app.hpp"
#include "velto_cotra_core/documento.hpp"
#include "velto_dossa_core/modelo.hpp"
#include "velto_ferzo_core/perfil.hpp"
#include "velto_planca_core/modelo.hpp"
#include "velto_rivel_core/demo.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_servicios/telemetria.hpp"
#include "velto_servicios/trabajo.hpp"
#include "velto_sulko_core/proyecto_vslk.hpp"
#include "velto_ui_common/teclas.hpp"

namespace velto::prueba {
namespace {

namespace fs = std::filesystem;

// One row's surroundings: the user's folders, a stand-in xdg-open first on the search path,
// the fake file dialogs, crontab's stand-in and what would have been opened outside, and the
// headless frame.
class EntornoSuite {
public:
    // Members are initialised in the order they are declared, not in the order of this list:
    // `raiz` is read from `carpeta`, and the search path from `raiz`, so moving a declaration
    // below its user would read a member that doesn't exist yet.
    EntornoSuite()
        : carpeta("pruebas_suite"),
          raiz(carpeta.raiz()),
          ruta_busqueda("PATH", (raiz / "bin").string() + ":/usr/bin:/bin"),
          arnes(ImVec2(1280.0f, 800.0f)) {
        fs::create_directories(raiz / "bin");
        crear_programa(raiz / "bin", "xdg-open", raiz / "xdg-open.txt");
        // The question's window and button are looked up by their Spanish texts ("Cambios sin
        // guardar", "Cancelar"), so the language is set before a program is built.
        fijar_idioma_global(false);
    }
    // Programs keep references into this object (velto_rivel's `abrir_externo` captures it) and
    // `dialogos` points at one program's dialogs, so a copy would split the counts the rows read.
    EntornoSuite(const EntornoSuite&) = delete;
    EntornoSuite& operator=(const EntornoSuite&) = delete;

    fs::path ruta_config() const { return raiz / "appdata" / "config.json"; }

    // New fake dialogs for a state to own, and the test's empty program folder.
    std::unique_ptr<DialogosFalsos> dialogos_falsos() {
        // The state becomes the owner and `dialogos` keeps a plain pointer to read the requests
        // from. A second call moves that pointer to the newer dialogs, and once the program is
        // destroyed it must not be followed.
        auto falsos = std::make_unique<DialogosFalsos>();
        dialogos = falsos.get();
        return falsos;
    }
    // For programs whose dialogs can be replaced after construction. velto_sulko takes its dialogs
    // in the constructor, so its row does these two steps by hand.
    template <class App>
    void preparar(App& a) {
        a.dialogos = dialogos_falsos();
        a.carpeta_programas = raiz / "programas";
    }

    // One frame of the program, through a frame shell of the test's.
    void cuadro(PartesPrograma& programa) {
        // The same `marco` serves frame after frame, so what the shell remembers between frames
        // carries over, as in a running program.
        arnes.cuadro([&] { marco.cuadro(arnes.ventana, programa); });
    }

    // Writes straight under `raiz` and returns the full path, ready to be opened or dropped by a
    // step.
    fs::path escribir(const std::string& nombre, std::string_view texto) {
        const fs::path ruta = raiz / nombre;
        escribir_archivo(ruta, texto);
        return ruta;
    }

    // Declared first, so it is built first and destroyed last: the rest of the environment lives
    // inside its folder.
    CarpetaUsuario carpeta;
    fs::path raiz;
    ::prueba::VariableEntorno ruta_busqueda;
    ArnesImGui arnes;
    MarcoPrograma marco;
    // Not owned, and null until a program takes its dialogs. `probar_fila` follows it without a
    // check, so a row's `crear` has to go through `dialogos_falsos`.
    DialogosFalsos* dialogos = nullptr;
    // Of the table's programs only velto_rivel is wired to this and to `abiertos`; the other rows
    // still read both counts, which make a fixed part of their snapshot.
    rivel::CrontabFalso crontab;
    std::vector<fs::path> abiertos;
};

// A program of the table: its state built with a document, what the document holds, what
// else an input would change around it, and whether it is unsaved.
template <class App>
struct Programa {
    const char* nombre;
    // Must return a program that is settled (its jobs waited for) and whose dialogs came from the
    // environment, because the row takes its snapshots soon afterwards.
    std::function<std::unique_ptr<App>(EntornoSuite&)> crear;
    // Writes the document as text. Only equality between two calls matters, so it has to include
    // whatever a stray key or click could alter and leave out what changes by itself.
    std::function<std::string(App&)> documento;
    // Kept apart from `documento` because the final check after "Cancelar" compares the document
    // alone, while a status text or a selected tab is watched only behind the question.
    std::function<std::string(App&)> alrededor;
    std::function<bool(App&)> sin_guardar;  // none: the program holds no document
};

// A row of the table, played whole by `probar` (fila builds it): the program, the question,
// how the document is made unsaved (none: as created), how the question is asked (none: the
// window manager's close) and the question's form.
struct FilaPregunta {
    const char* programa;
    const char* pregunta;
    // Hides the program's type: rows for different App classes fit in one vector because the typed
    // pieces are captured inside this function.
    std::function<void(EntornoSuite&)> probar;
};

// The question's window, its answer that keeps everything, and how many questions stand in
// turn (a close asked behind a replacement's question comes after it).
struct FormaPregunta {
    // A row overrides this when its question has its own window, as the two velto_marvo rows do.
    const char* ventana = "Cambios sin guardar";
    const char* cancelar = "Cancelar";
    int preguntas = 1;
};

// A step on the program and its surroundings; an empty one is allowed and skipped. A failed ASSERT
// inside a step returns from that step only: the row is marked as failed but `probar_fila` goes
// on.
template <class App>
using Paso = std::function<void(App&, EntornoSuite&)>;

// Plays a row in a fixed order: build, edit, check that the edit counts as unsaved, snapshot, ask
// the question and send it input, compare with the snapshot, destroy the program, stop its jobs.
// The snapshot has to come after the edit and before the question.
template <class App>
void probar_fila(const Programa<App>& programa, const Paso<App>& cambiar, const Paso<App>& preguntar,
                 const FormaPregunta& forma, EntornoSuite& e) {
    std::unique_ptr<App> app = programa.crear(e);
    ASSERT_TRUE(app);
    // This reference and the lambdas below that capture it are valid only until `app.reset()`.
    App& a = *app;
    if (cambiar) cambiar(a, e);
    if (programa.sin_guardar) {
        // Without unsaved work the program would have no reason to ask, and the row would then
        // fail further on with a less clear message.
        ASSERT_TRUE(programa.sin_guardar(a)) << "el cambio no cuenta como trabajo sin guardar";
    }
    // Holds the document alone, without the counters added below, so the last comparison speaks
    // only of the user's work.
    const std::string editado = programa.documento(a);
    // The document, and what would have left the program: dialogs asked for, a job started,
    // files opened outside, crontab called.
    const auto documento = [&] {
        // With no dialog asked for, no job and nothing opened, a document "D" gives "D||" with its
        // counts between bars: "D|0||0|0|". A single file dialog turns it into "D|1||0|0|", so an
        // action that leaves the document untouched still shows.
        return programa.documento(a) + "|" + std::to_string(e.dialogos->peticiones.size()) + "|" +
               (a.carga_programa() != nullptr ? "trabajo" : "") + "|" + std::to_string(e.abiertos.size()) + "|" +
               std::to_string(e.crontab.llamadas.size()) + "|" + (fs::exists(e.raiz / "xdg-open.txt") ? "xdg" : "");
    };
    PreguntaPrueba pregunta{
        .ventana = forma.ventana, .cancelar = forma.cancelar, .documento = documento, .preguntas = forma.preguntas};
    // Left unset when the row has no asking step, which selects the window manager's close.
    // Capturing by reference is fine because the helper's call ends before these locals do.
    if (preguntar) pregunta.preguntar = [&] { preguntar(a, e); };
    // The helper gets two snapshots: the one in `pregunta` covers the document and what left the
    // program, and this wider one also takes in `alrededor`.
    nada_detras_de_la_pregunta(
        e.arnes, a, [&] { return documento() + "|" + programa.alrededor(a); }, pregunta);
    EXPECT_EQ(programa.documento(a), editado) << "\"Cancelar\" no lo deja como estaba";
    if (programa.sin_guardar) {
        // An unchanged document is not enough: if "Cancelar" cleared the unsaved mark, the next
        // close would lose the work without asking.
        EXPECT_TRUE(programa.sin_guardar(a)) << "tras \"Cancelar\" el trabajo sigue sin guardar";
    }
    // After the expected number of questions has been answered none may be left waiting, so a row
    // with too low a count in `preguntas` fails here.
    EXPECT_FALSE(a.preguntando());
    // Jobs started by the document (a comparison, a recompute) end with it.
    app.reset();
    detener_trabajos_del_proceso();
}

// App is deduced when the steps are already `Paso` objects, as in `fila(kTabro, "cierre",
// kCeldaCambiada, {})`. A bare lambda is not a std::function, so those rows have to name the type:
// `fila<AppHoja>(...)`.
template <class App>
FilaPregunta fila(const Programa<App>& programa, const char* pregunta, Paso<App> cambiar, Paso<App> preguntar,
                  FormaPregunta forma = {}) {
    // Captures by value, so the row keeps its own copies of the program and the steps. `pregunta`
    // is copied as a pointer and must be a string literal.
    return {programa.nombre, pregunta, [=](EntornoSuite& e) { probar_fila(programa, cambiar, preguntar, forma, e); }};
}

// The close asked while the question `antes` brought up stands (a frame after it).
template <class App>
Paso<App> cierre_tras(Paso<App> antes) {
    // `antes` is copied into the returned step, which outlives this call. The frame in between
    // lets the first question come up; without it the close would be asked together with the
    // replacement and not behind its question.
    return [antes](App& a, EntornoSuite& e) {
        antes(a, e);
        e.cuadro(a);
        // Only raises the flag; a later frame of the program picks it up.
        e.arnes.ventana.cierre_solicitado = true;
    };
}

// Ctrl and a letter, pressed over the program's frames.
template <class App>
Paso<App> atajo(int letra) {
    // The App parameter can't be deduced from a letter, so callers write `atajo<AppHoja>('O')`.
    // The `true` is the Ctrl key, and the callback draws the frames in which the press is seen.
    return [letra](App& a, EntornoSuite& e) {
        const int teclas[] = {letra};
        e.arnes.pulsar_teclas(teclas, true, [&] { e.marco.cuadro(e.arnes.ventana, a); });
    };
}

// A file dropped on the window.
template <class App>
Paso<App> soltar(std::string nombre, std::string texto) {
    // The file is written when the step runs, because the row's folder doesn't exist while the
    // table is being built. The drop itself waits in the window until a frame reads it.
    return [nombre, texto](App&, EntornoSuite& e) {
        e.arnes.ventana.archivos_soltados = {e.escribir(nombre, texto).string()};
    };
}

// One number per decision, in row order: values 0, 1, 1 give "011". A changed decision and a
// different number of rows both alter the text.
template <class App>
std::string decisiones_de(const App& a) {
    std::string d;
    for (const auto& x : a.decisiones) d += std::to_string(static_cast<int>(x));
    return d;
}

// ---- velto_tabro: the sample sales table, a cell changed through the formula bar and the
// cell of row 3 "Producto" ("Monitor") selected, as the reported fault had it.

using tabro_ui::AccionDocumento;
using tabro_ui::AppHoja;

// The file is opened as a job, so `crear` waits for it before refreshing the derived views;
// `kCeldaCambiada` then follows `tabla_activa` without checking it.
const Programa<AppHoja> kTabro{
    "velto_tabro",
    [](EntornoSuite& e) {
        auto a = std::make_unique<AppHoja>();
        e.preparar(*a);
        a->estado_splash.activo = false;
        // Read from the source tree, so the row needs VELTO_SOURCE_DIR to point at a checkout with
        // this sample file.
        a->abrir_archivo(fs::path(VELTO_SOURCE_DIR) / "tabro_ui" / "tests" / "data" / "ventas.csv");
        esperar_trabajo(*a);
        a->actualizar_vistas_derivadas();
        return a;
    },
    [](AppHoja& a) {
        std::string celdas;
        // Having no table is a valid state here and gives an empty text, so losing the table
        // behind the question shows as a difference instead of a crash.
        if (!a.tabla_activa) return celdas;
        for (const auto& f : a.tabla_activa->filas)
            for (const auto& c : f) celdas += c.a_texto() + ";";
        return celdas;
    },
    [](AppHoja& a) {
        // Covers the ways a stray key could start something without touching a cell: an edit
        // pending in the formula bar, its text, a column rename, the new-document window.
        return a.mensaje_estado + "|" + std::to_string(static_cast<int>(a.pestana_activa)) + "|" +
               (a.barra_fx.edicion_celda_pendiente ? "editando" : "") + "|" + a.barra_fx.texto_barra_fx + "|" +
               (a.renombrar_columna_pendiente ? "renombrando" : "") + "|" + (a.nuevo_documento.modal_nuevo_documento ? "nuevo" : "");
    },
    [](AppHoja& a) { return a.documento.cambios_sin_guardar; },
};

// Goes through the formula bar as a user would, so the program itself has to raise its unsaved
// mark. Rows and columns count from 0.
const Paso<AppHoja> kCeldaCambiada = [](AppHoja& a, EntornoSuite&) {
    a.seleccionar_celda(0, 0, false, false);
    a.cargar_celda_en_barra_fx();
    // Set after the load, which would otherwise put the cell's old text back over it.
    a.barra_fx.texto_barra_fx = "Teclado USB";
    a.aplicar_barra_fx();
    ASSERT_EQ(a.tabla_activa->celda(0, 0).a_texto(), "Teclado USB");
    // Index 2 is the third row. Moving away from the edited cell (0, 0) means that a key reaching
    // the sheet would hit a different cell, and the snapshot of the cells would show it.
    a.seleccionar_celda(2, 0, false, false);
};

// The session document another program hands over, opened over the edited sheet.
const Paso<AppHoja> kTabroPuente = [](AppHoja& a, EntornoSuite&) {
    // The path lookup can fail, and `*ruta` is used below, so the step stops here instead of
    // reading an empty result.
    const auto ruta = ruta_puente_sesion();
    ASSERT_TRUE(ruta) << ruta.error();
    tabro::ProyectoVtbr p;
    p.nombre = "Sesion_Velto";
    // The file has to be on disk before the request, which carries only its path.
    ASSERT_TRUE(p.guardar(*ruta).has_value());
    a.solicitar_accion_documento({AccionDocumento::AbrirRuta{*ruta}});
};

// ---- velto_rivel: the basic example run, its flow renamed on the canvas.

using rivel_ui::AppFlujos;

// Uses the example flow under another name, so a replacement that went through can be told from
// "Flujo editado" by the name. EXPECT is used because gtest's ASSERT only works in functions
// returning void.
fs::path escribir_vrvl(EntornoSuite& e, const std::string& archivo, const std::string& nombre) {
    rivel::FlujoVrvl f = rivel::flujo_demo_basico();
    f.nombre = nombre;
    const fs::path ruta = e.raiz / archivo;
    EXPECT_TRUE(f.guardar_archivo(ruta).has_value());
    return ruta;
}

// Config and tasks both go to the row's own folder, and crontab and outside opening are replaced
// before the example is loaded, so what the flow does stays inside the test.
const Programa<AppFlujos> kRivel{
    "velto_rivel",
    [](EntornoSuite& e) {
        auto a = std::make_unique<AppFlujos>(std::nullopt, e.ruta_config(), e.raiz / "appdata" / "tareas_rivel.json");
        e.preparar(*a);
        a->ejecutor_crontab = e.crontab.ejecutor();
        a->programa_cron = fs::path("/opt/velto/velto_rivel");
        // Records the path and reports success, so the program carries on as if the file had
        // opened. It holds a reference to the environment, so the program must be destroyed first.
        a->abrir_externo = [&e](const fs::path& ruta) -> std::expected<void, std::string> {
            e.abiertos.push_back(ruta);
            return {};
        };
        a->splash.activo = false;
        a->cargar_demo_basico();
        // The example's work must be over before the row starts: a job ending behind the question
        // could change the status text and look like the effect of an input.
        esperar_trabajo(*a);
        return a;
    },
    [](AppFlujos& a) {
        // Nodes and connections enter as counts, so adding or deleting one shows; the name and the
        // script enter as full text.
        return a.flujo.nombre + "|" + std::to_string(a.flujo.nodos.size()) + "|" +
               std::to_string(a.flujo.conexiones.size()) + "|" + a.texto_script;
    },
    [](AppFlujos& a) { return a.mensaje_estado + "|" + std::to_string(static_cast<int>(a.pestana)); },
    [](AppFlujos& a) { return a.modificado; },
};

// The name is written straight into the model, past the canvas, so the program has to be told of
// the change by the second call.
const Paso<AppFlujos> kFlujoCambiado = [](AppFlujos& a, EntornoSuite&) {
    a.flujo.nombre = "Flujo editado";
    a.marcar_flujo_cambiado();
};

const Paso<AppFlujos> kRivelAbrir = [](AppFlujos& a, EntornoSuite& e) {
    a.abrir_documento(escribir_vrvl(e, "otro.vrvl", "Otro"));
};

// ---- velto_ferzo: a table and a profile whose name was changed.

using ferzo_ui::AppConector;

// The table is built in memory, with no file and no job, so there is nothing to wait for.
const Programa<AppConector> kFerzo{
    "velto_ferzo",
    [](EntornoSuite& e) {
        auto a = std::make_unique<AppConector>(std::nullopt, e.ruta_config());
        e.preparar(*a);
        a->splash.activo = false;
        a->mostrar_bienvenida = false;
        tabro::TablaDatos t =
            ferzo::crear_tabla("ventas.xlsx", {"Producto", "Importe"}, 2, tabro::TipoColumna::Automatico, "$");
        t.establecer_celda(0, 0, "Cable");
        t.establecer_celda(0, 1, "12.5");
        a->tabla = std::move(t);
        return a;
    },
    [](AppConector& a) {
        // Turning the profile into JSON can fail; "?" keeps the snapshot usable, and a failure on
        // one side only shows as a difference.
        const auto perfil = a.perfil.a_json();
        std::string celdas;
        if (a.tabla)
            for (const auto& f : a.tabla->filas)
                for (const auto& c : f) celdas += c.a_texto() + ";";
        return (perfil ? *perfil : "?") + "|" + celdas;
    },
    [](AppConector& a) { return a.estado + "|" + std::to_string(static_cast<int>(a.perfil.modo)); },
    [](AppConector& a) { return a.perfil_modificado(); },
};

// No mark is set by hand: `perfil_modificado()` has to notice the new name, and `probar_fila`
// checks that it does.
const Paso<AppConector> kPerfilCambiado = [](AppConector& a, EntornoSuite&) { a.perfil.nombre = "Perfil editado"; };

// ---- velto_dossa: the example report with its title changed.

using dossa_ui::AppReportes;

// The title "Otra" differs from "Informe editado", so if the template replaced the edited report
// behind the question the first part of the snapshot would change.
fs::path escribir_vdss(EntornoSuite& e, const std::string& nombre) {
    dossa::PlantillaVdss p = dossa::PlantillaVdss::por_defecto();
    p.titulo = "Otra";
    const fs::path ruta = e.raiz / nombre;
    EXPECT_TRUE(dossa::guardar_plantilla_vdss(p, ruta));
    return ruta;
}

// This program is made by its own factory function instead of make_unique; the rest follows the
// same order as the others.
const Programa<AppReportes> kDossa{
    "velto_dossa",
    [](EntornoSuite& e) {
        std::unique_ptr<AppReportes> a = AppReportes::nueva(std::nullopt, e.ruta_config());
        e.preparar(*a);
        a->splash.activo = false;
        a->cargar_demo();
        return a;
    },
    [](AppReportes& a) {
        // "sin tabla" keeps a missing table apart from an empty one, which reads "0".
        return a.plantilla.titulo + "|" + std::to_string(a.plantilla.bloques.size()) + "|" +
               (a.tabla ? std::to_string(a.tabla->filas.size()) : "sin tabla");
    },
    [](AppReportes& a) { return a.mensaje_estado + "|" + (a.asistente_abierto ? "asistente" : ""); },
    [](AppReportes& a) { return a.plantilla_modificada; },
};

const Paso<AppReportes> kTituloCambiado = [](AppReportes& a, EntornoSuite&) {
    a.plantilla.titulo = "Informe editado";
    a.marcar_modificada();
};

const Paso<AppReportes> kDossaAbrir = [](AppReportes& a, EntornoSuite& e) {
    a.abrir_ruta(escribir_vdss(e, "otra.vdss"));
};

// ---- velto_vanta: the demo dashboard with a page added.

using vanta_ui::AppTablero;

// The demo data arrives through a job, so the pages and the table are complete only after the
// wait.
const Programa<AppTablero> kVanta{
    "velto_vanta",
    [](EntornoSuite& e) {
        auto a = std::make_unique<AppTablero>(std::nullopt, e.ruta_config());
        e.preparar(*a);
        a->splash.activo = false;
        a->cargar_dataset_demo();
        esperar_trabajo(*a);
        return a;
    },
    [](AppTablero& a) {
        // A dashboard "D" with one page "P" of 3 widgets over 5 rows reads "D|P:3,|5"; the page
        // added by `kPaginaAgregada` puts one more "name:count," entry before the second bar.
        std::string paginas = a.dashboard.nombre + "|";
        for (const auto& p : a.dashboard.paginas) paginas += p.nombre + ":" + std::to_string(p.widgets.size()) + ",";
        return paginas + "|" + (a.tabla_cargada ? std::to_string(a.tabla_cargada->filas.size()) : "sin tabla");
    },
    [](AppTablero& a) { return a.mensaje_estado + "|" + (a.modo_presentacion ? "presentacion" : ""); },
    [](AppTablero& a) { return a.cambios_sin_guardar; },
};

// The call has to raise the unsaved mark on its own, since nothing else is set here.
const Paso<AppTablero> kPaginaAgregada = [](AppTablero& a, EntornoSuite&) { a.agregar_pagina(); };

// ---- velto_planca: a purchase order whose proposed folio "OC-001" was typed over in its
// field and left, as the reported fault had it.

using planca_ui::AppFormularios;

// One text serves as id, label and target column, so two fields of the same form need different
// labels.
planca::CampoFormulario campo_planca(std::string etiqueta, planca::TipoCampo tipo) {
    planca::CampoFormulario c = planca::CampoFormulario::por_defecto();
    c.id = etiqueta;
    c.etiqueta = etiqueta;
    c.columna_destino = etiqueta;
    c.tipo = tipo;
    return c;
}

// Field order matters: the folio goes first because the checks read `registro_actual.at(0)`. The
// folio and the currency come pre-filled, which makes the form start with values the user never
// typed.
fs::path escribir_orden_compra(EntornoSuite& e, const std::string& archivo, const std::string& nombre) {
    planca::CampoFormulario folio = campo_planca("Folio OC", planca::TipoCampo::FolioCodigo);
    folio.patron_prefijo = "OC-";
    planca::CampoFormulario moneda = campo_planca("Moneda", planca::TipoCampo::TextoCorto);
    moneda.valor_defecto = "MXN";
    planca::PlantillaFormulario p;
    p.nombre = nombre;
    p.categoria = "Pruebas";
    p.campos = {folio, campo_planca("Proveedor", planca::TipoCampo::TextoCorto), moneda};
    const fs::path ruta = e.raiz / archivo;
    EXPECT_TRUE(planca::ProyectoVplc::desde_plantilla(p).guardar_archivo(ruta));
    return ruta;
}

// The form is opened through the constructor's path, so the record is there only after the wait.
const Programa<AppFormularios> kPlanca{
    "velto_planca",
    [](EntornoSuite& e) {
        auto a = std::make_unique<AppFormularios>(escribir_orden_compra(e, "prueba.vplc", "Orden de compra").string(),
                                                  e.ruta_config());
        e.preparar(*a);
        esperar_trabajo(*a);
        a->splash.activo = false;
        // The starting point for the typed edit: "X" added at the end must later give "OC-001X".
        // `at` throws if the record is empty.
        EXPECT_EQ(a->registro_actual.at(0), "OC-001");
        return a;
    },
    [](AppFormularios& a) {
        std::string registro;
        for (const std::string& v : a.registro_actual) registro += v + ";";
        // Joins the form's design and the values being captured, because the edit of this row
        // lives only in the record.
        return a.proyecto.a_json() + "|" + registro;
    },
    [](AppFormularios& a) { return a.estado + "|" + (a.modo_diseno ? "diseno" : "captura"); },
    [](AppFormularios& a) { return a.trabajo_sin_guardar(); },
};

// The edit is made with mouse and keys, not by setting the value, because what is under test is
// that typing over a proposed value counts as unsaved work.
const Paso<AppFormularios> kFolioTecleado = [](AppFormularios& a, EntornoSuite& e) {
    const auto ui = [&] { e.marco.cuadro(e.arnes.ventana, a); };
    Clicador clicador(e.arnes, ui);
    // A first frame is needed so that the window exists when its id is looked up on the next line.
    clicador.cuadro();
    ASSERT_TRUE(clicador.pulsar("planca_cuadricula", id_en(ventana_llamada("planca_cuadricula"), "##folio", {0})));
    // Puts the cursor at the end of the field, so the letter is added after "OC-001" wherever the
    // click had left the cursor.
    e.arnes.pulsar_tecla(kTeclaFin, ui);
    e.arnes.caracter('X');
    e.arnes.cuadro(ui);
    e.arnes.cuadro(ui);
    // Elsewhere: the status bar.
    e.arnes.clic(ImVec2(640.0f, 792.0f), ui);
    // The pointer leaves the window so that nothing stays hovered when the question comes up.
    e.arnes.raton_fuera();
    e.arnes.cuadro(ui);
    ASSERT_EQ(a.registro_actual.at(0), "OC-001X");
    // The two marks differ on purpose: `sin_guardar` stays false because the form's design is
    // untouched, while `trabajo_sin_guardar()`, which the row reads, must be true.
    EXPECT_FALSE(a.sin_guardar) << "el registro, no el formulario";
};

const Paso<AppFormularios> kPlancaEnBlanco = [](AppFormularios& a, EntornoSuite&) { a.formulario_en_blanco(); };

// ---- velto_sulko: the console's script edited.

using sulko_ui::AppSulko;

// The dialogs go in through the constructor, so they are in place before the program does
// anything; the wait then lets work begun at construction end.
const Programa<AppSulko> kSulko{
    "velto_sulko",
    [](EntornoSuite& e) {
        auto a = std::make_unique<AppSulko>(std::nullopt, e.dialogos_falsos());
        a->carpeta_programas = e.raiz / "programas";
        esperar_trabajo(*a);
        a->splash.activo = false;
        return a;
    },
    [](AppSulko& a) { return std::to_string(a.proyecto.tablas.size()) + "|" + a.proyecto.script_sql; },
    [](AppSulko& a) { return a.mensaje_estado; },
    [](AppSulko& a) { return a.cambios_sin_guardar; },
};

// The script is changed behind the console's back, so the mark is set by hand; this row tests the
// question, not how the console detects an edit.
const Paso<AppSulko> kScriptCambiado = [](AppSulko& a, EntornoSuite&) {
    a.proyecto.script_sql = "SELECT 'sin guardar';";
    a.cambios_sin_guardar = true;
};

// ---- velto_cotra: the example comparison with a column ignored, typed in the side panel.

using cotra_ui::AppComparador;

// The comparison runs as a job and fills the decisions, so the wait has to come before they are
// read for the snapshot.
const Programa<AppComparador> kCotra{
    "velto_cotra",
    [](EntornoSuite& e) {
        auto a = std::make_unique<AppComparador>(std::nullopt, std::nullopt, e.ruta_config());
        e.preparar(*a);
        a->splash.activo = false;
        a->comparacion_en_blanco(true);
        esperar_trabajo(*a);
        return a;
    },
    [](AppComparador& a) { return a.proyecto.a_json() + "|" + decisiones_de(a); },
    [](AppComparador& a) { return a.mensaje_estado + "|" + (a.fila_seleccionada ? "fila" : ""); },
    [](AppComparador& a) { return a.sin_guardar; },
};

const Paso<AppComparador> kComparacionCambiada = [](AppComparador& a, EntornoSuite&) {
    a.editar_columnas_ignoradas("Stock");
    // Changing the ignored columns compares again. Without this wait the decisions could change
    // after the snapshot was taken, and the row would fail with no input to blame.
    esperar_trabajo(a);
    ASSERT_EQ(a.proyecto.opciones.columnas_ignoradas, std::vector<std::string>{"Stock"});
};

// Builds a complete saved comparison without the program: tables, result and decisions.
fs::path escribir_vctr(EntornoSuite& e) {
    cotra::ProyectoVctr otro = cotra::crear_tablas_ejemplo();
    otro.nombre = "Otra auditoría";
    const cotra::ResultadoComparacion r = cotra::comparar_tablas(otro.tabla_base, otro.tabla_comparada, otro.opciones);
    // One decision per result row, so the vector is sized from `r.filas`: a result with 4 rows
    // gets 4 times `UsarA`.
    const std::vector<cotra::DecisionConciliacion> decisiones(r.filas.size(), cotra::DecisionConciliacion::UsarA);
    const fs::path ruta = e.raiz / "otro.vctr";
    EXPECT_TRUE(cotra::guardar_comparacion(otro, r, decisiones, ruta));
    return ruta;
}

// ---- velto_marvo: no document; its questions guard a personal template and the local
// telemetry log.

using marvo_ui::AppCentro;

// Shared by both velto_marvo rows and by the test of programs that close at once. Its config path
// comes from `ruta_config_usuario()` and not from `e.ruta_config()`, so it depends on the user's
// folders that the environment set up.
std::unique_ptr<AppCentro> crear_centro(EntornoSuite& e) {
    marvo::EntornoPaquetes paquetes;
    paquetes.programa = e.raiz / "programas" / "velto_marvo";
    paquetes.carpeta_trabajo = e.raiz;
    paquetes.desarrollo = false;
    auto a = std::make_unique<AppCentro>(std::span<const std::string>{}, ruta_config_usuario(), paquetes);
    e.preparar(*a);
    a->splash.activo = false;
    return a;
}

const Programa<AppCentro> kMarvoPlantillas{
    "velto_marvo",
    [](EntornoSuite& e) {
        std::unique_ptr<AppCentro> a = crear_centro(e);
        // The folder and the file must exist before `recargar_galeria`, or the template would not
        // be in the gallery.
        fs::create_directories(a->carpeta_personal);
        escribir_archivo(a->carpeta_personal / "ventas_mensuales.csv", "mes,ventas\n");
        a->recargar_galeria();
        a->seccion = marvo_ui::Seccion::Plantillas;
        a->filtro_categoria = marvo::FiltroCategoriaPlantilla::MisPlantillas;
        // Exactly one visible template is needed: the row deletes the first visible one, and it
        // has to be the file written here.
        EXPECT_EQ(a->plantillas_visibles().size(), 1u);
        return a;
    },
    [](AppCentro& a) {
        std::string archivos;
        for (const auto& p : a.galeria) archivos += p.nombre + ";";
        // Looks at the gallery and at the disk, so a deletion shows whether the list or the file
        // goes first.
        return archivos + "|" + (fs::exists(a.carpeta_personal / "ventas_mensuales.csv") ? "archivo" : "borrado");
    },
    [](AppCentro& a) { return a.estado + "|" + std::to_string(static_cast<int>(a.seccion)); },
    {},
};

// An event is registered first so that there is a history to clear; the check on the log file
// makes sure it reached the disk.
const Programa<AppCentro> kMarvoTelemetria{
    "velto_marvo",
    [](EntornoSuite& e) {
        std::unique_ptr<AppCentro> a = crear_centro(e);
        a->registrar_evento_centro(marvo_ui::kNombreCentro, "lanzar_modulo", "velto_tabro");
        EXPECT_TRUE(fs::exists(ruta_telemetria_local()));
        a->seccion = marvo_ui::Seccion::Telemetria;
        return a;
    },
    [](AppCentro& a) {
        const fs::path log = ruta_telemetria_local();
        // Compares the events in memory and the full text of the log, so clearing either of them
        // shows, and so does an event added behind the question.
        return std::to_string(a.eventos.size()) + "|" + (fs::exists(log) ? leer_archivo(log) : "sin historial");
    },
    [](AppCentro& a) { return a.estado + "|" + std::to_string(static_cast<int>(a.seccion)); },
    {},
};

const std::vector<FilaPregunta>& filas() {
    using R = AccionDocumento;
    // Built on the first call and kept for the whole run, so references to its rows stay valid.
    // The environment is not captured by the rows; it is handed to them when they are played.
    static const std::vector<FilaPregunta> todas = {
        fila(kTabro, "cierre", kCeldaCambiada, {}),
        fila(kTabro, "Ctrl+O", kCeldaCambiada, atajo<AppHoja>('O')),
        fila(kTabro, "Ctrl+N", kCeldaCambiada, atajo<AppHoja>('N')),
        fila<AppHoja>(kTabro, "abrir proyecto", kCeldaCambiada,
                      [](AppHoja& a, EntornoSuite&) { a.solicitar_accion_documento({R::AbrirProyectoDialogo{}}); }),
        fila<AppHoja>(kTabro, "archivo soltado", kCeldaCambiada, soltar<AppHoja>("otra.csv", "a,b\n1,2\n")),
        fila(kTabro, "documento de otro programa", kCeldaCambiada, kTabroPuente),
        // The sheet holds one action: the close takes the open's place on its question.
        fila(kTabro, "cierre tras Ctrl+O", kCeldaCambiada, cierre_tras(atajo<AppHoja>('O'))),

        fila(kRivel, "cierre", kFlujoCambiado, {}),
        fila(kRivel, "abrir flujo", kFlujoCambiado, kRivelAbrir),
        fila<AppFlujos>(kRivel, "ejemplo", kFlujoCambiado, [](AppFlujos& a, EntornoSuite&) { a.cargar_demo_ramas(); }),
        fila<AppFlujos>(kRivel, "flujo soltado", kFlujoCambiado,
                        [](AppFlujos&, EntornoSuite& e) {
                            // Written by `escribir_vrvl` and not through `soltar`, because the
                            // file's content comes from saving a flow, not from a fixed text.
                            e.arnes.ventana.archivos_soltados = {escribir_vrvl(e, "soltado.vrvl", "Soltado").string()};
                        }),
        fila(kRivel, "cierre tras abrir flujo", kFlujoCambiado, cierre_tras(kRivelAbrir),
             FormaPregunta{.preguntas = 2}),

        fila(kFerzo, "cierre", kPerfilCambiado, {}),
        fila<AppConector>(kFerzo, "abrir perfil", kPerfilCambiado,
                          [](AppConector& a, EntornoSuite& e) {
                              ferzo::PerfilVfrz otro;
                              otro.nombre = "Cierre Mensual";
                              // `value()` throws if the profile can't be written as JSON, which
                              // fails the test before a broken file is opened.
                              a.abrir_ruta(e.escribir("otro.vfrz", otro.a_json().value()));
                          }),

        fila(kDossa, "cierre", kTituloCambiado, {}),
        fila(kDossa, "abrir plantilla", kTituloCambiado, kDossaAbrir),
        fila<AppReportes>(kDossa, "plantilla soltada", kTituloCambiado,
                          [](AppReportes&, EntornoSuite& e) {
                              e.arnes.ventana.archivos_soltados = {escribir_vdss(e, "soltada.vdss").string()};
                          }),
        fila<AppReportes>(kDossa, "nuevo reporte", kTituloCambiado,
                          [](AppReportes& a, EntornoSuite&) {
                              dossa_ui::SolicitudesInicio s;
                              // Only this request is set; the others keep their defaults, so the
                              // program gets the same order as a start that asks for a new report.
                              s.nuevo = true;
                              a.aplicar_solicitudes_inicio(s);
                          }),
        fila(kDossa, "cierre tras abrir plantilla", kTituloCambiado, cierre_tras(kDossaAbrir),
             FormaPregunta{.preguntas = 2}),

        fila(kVanta, "cierre", kPaginaAgregada, {}),
        fila<AppTablero>(kVanta, "abrir datos", kPaginaAgregada,
                         [](AppTablero& a, EntornoSuite& e) {
                             a.abrir_archivo(
                                 e.escribir("ventas.csv",
                                            "Fecha,Region,Producto,Unidades,Importe\n2026-01-01,Norte,Cable,2,10\n"));
                         }),
        fila<AppTablero>(kVanta, "nuevo tablero", kPaginaAgregada,
                         [](AppTablero& a, EntornoSuite&) { a.nuevo_tablero(); }),
        fila<AppTablero>(kVanta, "ejemplo", kPaginaAgregada,
                         [](AppTablero& a, EntornoSuite&) { a.cargar_dataset_demo(); }),

        fila(kPlanca, "cierre", kFolioTecleado, {}),
        fila<AppFormularios>(kPlanca, "abrir formulario", kFolioTecleado,
                             [](AppFormularios& a, EntornoSuite& e) {
                                 a.abrir_ruta(escribir_orden_compra(e, "otro.vplc", "Otro formulario"));
                             }),
        fila(kPlanca, "en blanco", kFolioTecleado, kPlancaEnBlanco),
        fila<AppFormularios>(kPlanca, "tabla soltada", kFolioTecleado,
                             soltar<AppFormularios>("solicitudes.csv", "Concepto,Importe\nPapel,10\n")),
        fila(kPlanca, "cierre tras en blanco", kFolioTecleado, cierre_tras(kPlancaEnBlanco),
             FormaPregunta{.preguntas = 2}),

        fila(kSulko, "cierre", kScriptCambiado, {}),
        fila<AppSulko>(kSulko, "nuevo", kScriptCambiado,
                       [](AppSulko& a, EntornoSuite&) { a.aplicar_comando_barra(sulko_ui::ComandoBarra::Nuevo); }),
        fila<AppSulko>(
            kSulko, "ejemplo", kScriptCambiado,
            [](AppSulko& a, EntornoSuite&) { a.aplicar_comando_barra(sulko_ui::ComandoBarra::CargarEjemplo); }),
        fila<AppSulko>(kSulko, "abrir espacio", kScriptCambiado,
                       [](AppSulko& a, EntornoSuite& e) {
                           sulko::ProyectoVslk otro = sulko::ProyectoVslk::nuevo();
                           otro.nombre = "Otro espacio";
                           const fs::path ruta = e.raiz / "otro.vslk";
                           // If the save fails the step ends here, and no attempt is made to open
                           // a missing file.
                           ASSERT_TRUE(otro.guardar_archivo(ruta));
                           a.abrir_ruta(ruta);
                       }),

        fila(kCotra, "cierre", kComparacionCambiada, {}),
        fila<AppComparador>(kCotra, "abrir comparación", kComparacionCambiada,
                            [](AppComparador& a, EntornoSuite& e) { a.abrir_proyecto(escribir_vctr(e)); }),
        fila<AppComparador>(
            kCotra, "en blanco", kComparacionCambiada,
            [](AppComparador& a, EntornoSuite&) { a.aplicar_comando_barra(cotra_ui::ComandoBarra::EnBlanco); }),
        fila<AppComparador>(
            kCotra, "ejemplo", kComparacionCambiada,
            [](AppComparador& a, EntornoSuite&) { a.aplicar_comando_barra(cotra_ui::ComandoBarra::Ejemplo); }),

        fila<AppCentro>(
            kMarvoPlantillas, "eliminar plantilla", {},
            [](AppCentro& a, EntornoSuite&) {
                // `plantillas_visibles` gives positions in `galeria`, so the first visible one is
                // looked up there; `galeria.at(0)` could be a template that the filter hides.
                a.pedir_eliminar_plantilla(a.galeria.at(a.plantillas_visibles().at(0)));
            },
            FormaPregunta{.ventana = "marvo_eliminar_plantilla"}),
        fila<AppCentro>(
            kMarvoTelemetria, "limpiar historial", {},
            [](AppCentro& a, EntornoSuite&) { a.limpieza_por_confirmar = true; },
            FormaPregunta{.ventana = "marvo_limpiar_historial"}),
    };
    return todas;
}

// The parameter is a position in `filas()`, not a row: it is cheap to copy and easy to print,
// which a row holding a function is not.
class PreguntaDeLaSuite : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PreguntaDeLaSuite, NadaDetrasYCancelarLoDejaComoEstaba) {
    const FilaPregunta& f = filas().at(GetParam());
    // The checks live in the shared `probar_fila`, so without this trace a failure would not say
    // which program and question it belongs to.
    SCOPED_TRACE(std::string(f.programa) + " / " + f.pregunta);
    // A new environment per row, so folders, counters and dropped files don't pass from one to the
    // next. It outlives the program, which `probar_fila` destroys before returning.
    EntornoSuite e;
    f.probar(e);
}

// Gtest wants unique names made of letters, digits and underscores. Row 1, "velto_tabro" with
// "Ctrl+O", becomes "velto_tabro_Ctrl_O_1".
std::string nombre_fila(const ::testing::TestParamInfo<std::size_t>& info) {
    const FilaPregunta& f = filas().at(info.param);
    std::string nombre = std::string(f.programa) + "_" + f.pregunta;
    for (char& c : nombre) {
        // Works byte by byte, so an accented letter, two bytes in UTF-8, becomes two underscores:
        // "comparación" gives "comparaci__n". Plain ranges avoid the locale and the negative char
        // values that isalnum would bring in.
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) c = '_';
    }
    // The position keeps names apart even if two rows end up with the same text. Inserting a row
    // renumbers the ones after it, which matters to filters that use full names.
    return nombre + "_" + std::to_string(info.param);
}

// The range leaves its end out, so it runs from 0 to the last row; a row added to the table
// becomes a test with no change here.
INSTANTIATE_TEST_SUITE_P(Filas, PreguntaDeLaSuite, ::testing::Range<std::size_t>(0, filas().size()), nombre_fila);

// The programs that hold nothing of the user's to lose close at once, with no question.
TEST(ProgramasSinDocumento, CierranSinPreguntar) {
    // Works through the common base `PartesPrograma`, because these cases need only frames and a
    // close, not a document.
    struct Caso {
        const char* programa;
        std::function<std::unique_ptr<PartesPrograma>(EntornoSuite&)> crear;
    };
    const Caso casos[] = {
        {"velto_marvo", [](EntornoSuite& e) -> std::unique_ptr<PartesPrograma> { return crear_centro(e); }},
        {"velto_colvo",
         [](EntornoSuite& e) -> std::unique_ptr<PartesPrograma> {
             colvo::EntornoInstalador entorno;
             // The installer's folders are pointed at the row's own root, so it never works on the
             // real desktop or data folders.
             entorno.datos_usuario = e.raiz / "data";
             entorno.escritorio = e.raiz / "escritorio";
             entorno.config_escritorio = e.raiz / "appdata";
             entorno.actualizar_bases = false;
             const std::vector<std::string> argumentos;
             auto a = std::make_unique<colvo::AppInstalador>(colvo::leer_argumentos(argumentos, "velto_colvo"), entorno,
                                                             e.ruta_config());
             a->dialogos = e.dialogos_falsos();
             a->splash.activo = false;
             return a;
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.programa);
        EntornoSuite e;
        std::unique_ptr<PartesPrograma> p = c.crear(e);
        // One frame before the close, so the program is already running when it is asked to end.
        e.cuadro(*p);
        e.arnes.ventana.cierre_solicitado = true;
        e.cuadro(*p);
        // The whole list is compared, so a missing close, a repeated one or any other window
        // command beside it fails.
        EXPECT_EQ(e.arnes.ventana.comandos, (std::vector<ComandoVentana>{{ComandoVentana::Tipo::Cerrar}}));
        EXPECT_EQ(preguntas_en_cuadro(), 0);
        // Same order as in `probar_fila`: the program goes first, then its jobs are stopped, and
        // only then does the environment with their folder disappear.
        p.reset();
        detener_trabajos_del_proceso();
    }
}

}  // namespace
}  // namespace velto::prueba
