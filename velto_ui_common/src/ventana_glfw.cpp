// GLFW + OpenGL 3 event loop and the window requests of the frame.
#include "velto_ui_common/ventana_glfw.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include <GLFW/glfw3.h>

#include "backends/imgui_impl_glfw.h"
#include "backends/imgui_impl_opengl3.h"
#include "huella_dibujo.hpp"
#include "tabro_core/numeros.hpp"
#include "velto_ui_common/doble_clic.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/humo.hpp"
#include "velto_servicios/trabajo.hpp"

namespace velto {

namespace {

struct EstadoGlfw {
    bool cierre_pedido = false;
    std::vector<std::string> soltados;
    // The toolkit's key handler, and whether a key was pressed since the last frame began.
    // The toolkit's backend reads key state once per frame, so a key pressed and released
    // between two frames (a quick tap while a frame is slow) would never be seen: once a
    // key went down, every release waits for the next frame, a modifier's too, so the frame
    // sees Ctrl held with the key it came with.
    GLFWkeyfun tecla_toolkit = nullptr;
    bool hubo_pulsacion = false;
    struct Liberacion {
        int tecla;
        int codigo;
        int modificadores;
    };
    std::vector<Liberacion> liberaciones;
    // The window's picture was lost (uncovered, resized): the next frame is drawn whatever it holds.
    bool repintar = true;
};

// The modifier keys by the flag the window system reports them with.
struct TeclasModificador {
    int bandera;
    int izquierda;
    int derecha;
};
constexpr TeclasModificador kModificadores[] = {
    {GLFW_MOD_SHIFT, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT},
    {GLFW_MOD_CONTROL, GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL},
    {GLFW_MOD_ALT, GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT},
    {GLFW_MOD_SUPER, GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER},
};

// The flag of a modifier key, 0 for any other key.
int bandera_de(int tecla) {
    for (const TeclasModificador& m : kModificadores)
        if (tecla == m.izquierda || tecla == m.derecha) return m.bandera;
    return 0;
}

// Releases in the toolkit every modifier key it holds down whose flag is not in `reales`.
// A window manager that takes a shortcut (Alt+F4) keeps the release of its modifier, and
// the window system reports no focus change for such a grab: without this the toolkit
// would go on seeing Alt held, and Ctrl+A would read as Ctrl+Alt+A.
void soltar_modificadores(GLFWwindow* w, EstadoGlfw& e, int reales) {
    if (e.tecla_toolkit == nullptr) return;
    const ImGuiIO& io = ImGui::GetIO();
    for (const TeclasModificador& m : kModificadores) {
        if ((reales & m.bandera) != 0) continue;
        for (const int tecla : {m.izquierda, m.derecha}) {
            if (!io.KeysDown[tecla]) continue;
            // A release already held back for the next frame stays as it is.
            const bool retenida = std::any_of(e.liberaciones.begin(), e.liberaciones.end(),
                                              [tecla](const EstadoGlfw::Liberacion& l) { return l.tecla == tecla; });
            if (!retenida) e.tecla_toolkit(w, tecla, glfwGetKeyScancode(tecla), GLFW_RELEASE, reales);
        }
    }
}

void al_teclear(GLFWwindow* w, int tecla, int codigo, int accion, int modificadores) {
    auto* e = static_cast<EstadoGlfw*>(glfwGetWindowUserPointer(w));
    // Every key event carries the modifiers really held (before the event: a modifier's own
    // flag is left out of its press): a modifier the toolkit still holds but the event does
    // not is a release that never reached the window.
    soltar_modificadores(w, *e, modificadores | bandera_de(tecla));
    // The window system still counts that key as held, so its next press comes as a repeat.
    if (accion == GLFW_REPEAT && tecla >= 0 && tecla < IM_ARRAYSIZE(ImGui::GetIO().KeysDown) &&
        !ImGui::GetIO().KeysDown[tecla])
        accion = GLFW_PRESS;
    if (accion == GLFW_PRESS) e->hubo_pulsacion = true;
    if (accion == GLFW_RELEASE && e->hubo_pulsacion) {
        e->liberaciones.push_back({tecla, codigo, modificadores});
        return;
    }
    if (e->tecla_toolkit) e->tecla_toolkit(w, tecla, codigo, accion, modificadores);
}

// Before the events of the next frame: the held-back releases reach the toolkit.
void entregar_liberaciones(GLFWwindow* w, EstadoGlfw& e) {
    e.hubo_pulsacion = false;
    std::vector<EstadoGlfw::Liberacion> pendientes;
    pendientes.swap(e.liberaciones);
    for (const auto& l : pendientes)
        if (e.tecla_toolkit) e.tecla_toolkit(w, l.tecla, l.codigo, GLFW_RELEASE, l.modificadores);
}

void al_cerrar(GLFWwindow* w) {
    // The close is held: the program decides in its frame whether to close.
    glfwSetWindowShouldClose(w, GLFW_FALSE);
    auto* e = static_cast<EstadoGlfw*>(glfwGetWindowUserPointer(w));
    e->cierre_pedido = true;
    // The window manager's close shortcut kept its keys: no modifier stays held after it.
    soltar_modificadores(w, *e, 0);
}

void al_refrescar(GLFWwindow* w) { static_cast<EstadoGlfw*>(glfwGetWindowUserPointer(w))->repintar = true; }

void al_soltar(GLFWwindow* w, int n, const char** rutas) {
    auto* e = static_cast<EstadoGlfw*>(glfwGetWindowUserPointer(w));
    for (int i = 0; i < n; ++i) e->soltados.emplace_back(rutas[i]);
}

// "<a>x<b>" or "<a>,<b>" from the environment, for the smoke tests' size and click.
std::optional<ImVec2> par_de_entorno(const char* variable) {
    const char* v = std::getenv(variable);
    if (v == nullptr) return std::nullopt;
    const std::string_view texto(v);
    const std::size_t corte = texto.find_first_of("x,");
    if (corte == std::string_view::npos) return std::nullopt;
    const auto a = tabro::leer_numero_decimal(texto.substr(0, corte));
    const auto b = tabro::leer_numero_decimal(texto.substr(corte + 1));
    if (!a || !b) return std::nullopt;
    return ImVec2(static_cast<float>(*a), static_cast<float>(*b));
}

// GLFW's errors: kept until the window is open, then the one that stopped it is written as
// "Error: <description>"; once the window runs each one goes to the standard error.
std::string ultimo_error_glfw;
bool ventana_glfw_abierta = false;

void al_fallar_glfw(int codigo, const char* descripcion) {
    ultimo_error_glfw = descripcion != nullptr ? descripcion : "";
    if (ventana_glfw_abierta) std::fprintf(stderr, "GLFW (0x%x): %s\n", codigo, ultimo_error_glfw.c_str());
}

// A program that cannot open its window says why and ends with code 1.
int fallo_ventana() {
    const char* causa = ultimo_error_glfw.empty() ? "no se pudo abrir la ventana" : ultimo_error_glfw.c_str();
    std::fprintf(stderr, "Error: %s\n", causa);
    return 1;
}

bool iniciar_glfw() {
    static const bool ok = [] {
        glfwSetErrorCallback(al_fallar_glfw);
        return glfwInit() == GLFW_TRUE;
    }();
    return ok;
}

ImVec2 posicion_cursor_pantalla(GLFWwindow* w) {
    double cx = 0;
    double cy = 0;
    int wx = 0;
    int wy = 0;
    glfwGetCursorPos(w, &cx, &cy);
    glfwGetWindowPos(w, &wx, &wy);
    return ImVec2(static_cast<float>(wx + cx), static_cast<float>(wy + cy));
}

std::optional<ImVec2> tam_monitor_de(GLFWwindow* w) {
    int wx = 0, wy = 0, ww = 0, wh = 0;
    glfwGetWindowPos(w, &wx, &wy);
    glfwGetWindowSize(w, &ww, &wh);
    const int cx = wx + ww / 2;
    const int cy = wy + wh / 2;
    int n = 0;
    GLFWmonitor** monitores = glfwGetMonitors(&n);
    GLFWmonitor* elegido = glfwGetPrimaryMonitor();
    for (int i = 0; i < n; ++i) {
        int mx = 0, my = 0;
        glfwGetMonitorPos(monitores[i], &mx, &my);
        const GLFWvidmode* m = glfwGetVideoMode(monitores[i]);
        if (m != nullptr && cx >= mx && cx < mx + m->width && cy >= my && cy < my + m->height) elegido = monitores[i];
    }
    if (elegido == nullptr) return std::nullopt;
    const GLFWvidmode* m = glfwGetVideoMode(elegido);
    if (m == nullptr) return std::nullopt;
    return ImVec2(static_cast<float>(m->width), static_cast<float>(m->height));
}

// A window drag or edge resize in progress, followed while the primary button is held.
struct Gesto {
    bool arrastre = false;
    std::optional<DireccionRedimension> redimension;
    ImVec2 cursor_inicio{};
    int x = 0, y = 0, w = 0, h = 0;
};

void seguir_gesto(GLFWwindow* ventana, Gesto& g) {
    if (!g.arrastre && !g.redimension) return;
    if (glfwGetMouseButton(ventana, GLFW_MOUSE_BUTTON_LEFT) != GLFW_PRESS) {
        g = Gesto{};
        return;
    }
    const ImVec2 c = posicion_cursor_pantalla(ventana);
    const int dx = static_cast<int>(c.x - g.cursor_inicio.x);
    const int dy = static_cast<int>(c.y - g.cursor_inicio.y);
    if (g.arrastre) {
        glfwSetWindowPos(ventana, g.x + dx, g.y + dy);
        return;
    }
    int x = g.x, y = g.y, w = g.w, h = g.h;
    using D = DireccionRedimension;
    const D d = *g.redimension;
    if (d == D::Este || d == D::NorEste || d == D::SurEste) w = g.w + dx;
    if (d == D::Sur || d == D::SurEste || d == D::SurOeste) h = g.h + dy;
    if (d == D::Oeste || d == D::NorOeste || d == D::SurOeste) {
        w = g.w - dx;
        x = g.x + dx;
    }
    if (d == D::Norte || d == D::NorOeste || d == D::NorEste) {
        h = g.h - dy;
        y = g.y + dy;
    }
    glfwSetWindowSize(ventana, std::max(w, 1), std::max(h, 1));
    glfwSetWindowPos(ventana, x, y);
}

bool aplicar_comandos(GLFWwindow* ventana, const std::vector<ComandoVentana>& comandos, Gesto& gesto) {
    using T = ComandoVentana::Tipo;
    for (const ComandoVentana& c : comandos) {
        switch (c.tipo) {
            case T::MoverPosicion:
                glfwSetWindowPos(ventana, static_cast<int>(c.x), static_cast<int>(c.y));
                break;
            case T::Redimensionable: glfwSetWindowAttrib(ventana, GLFW_RESIZABLE, c.valor ? GLFW_TRUE : GLFW_FALSE); break;
            case T::TamMinimo:
                glfwSetWindowSizeLimits(ventana, static_cast<int>(c.x), static_cast<int>(c.y), GLFW_DONT_CARE,
                                        GLFW_DONT_CARE);
                break;
            case T::Tam: glfwSetWindowSize(ventana, static_cast<int>(c.x), static_cast<int>(c.y)); break;
            case T::Maximizar:
                if (c.valor) {
                    glfwMaximizeWindow(ventana);
                } else {
                    glfwRestoreWindow(ventana);
                }
                break;
            case T::Minimizar: glfwIconifyWindow(ventana); break;
            case T::Cerrar: return false;
            case T::MoverPuntero: glfwSetCursorPos(ventana, c.x, c.y); break;
            case T::IniciarArrastre:
            case T::IniciarRedimension:
                gesto = Gesto{};
                gesto.arrastre = c.tipo == T::IniciarArrastre;
                if (c.tipo == T::IniciarRedimension) gesto.redimension = c.direccion;
                gesto.cursor_inicio = posicion_cursor_pantalla(ventana);
                glfwGetWindowPos(ventana, &gesto.x, &gesto.y);
                glfwGetWindowSize(ventana, &gesto.w, &gesto.h);
                break;
        }
    }
    return true;
}

// The window with the first OpenGL context the driver gives: a 3.2 core context (GLSL 1.50)
// where it can; else the 3.0 context (GLSL 1.30) that every driver the suite runs on gives.
// Until a window is open a failure is only recorded, so the message is the last try's.
struct VentanaCreada {
    GLFWwindow* ventana = nullptr;
    const char* glsl = nullptr;
};

VentanaCreada crear_ventana(const OpcionesVentanaSuite& opciones, const std::string& titulo) {
    glfwWindowHint(GLFW_DECORATED, opciones.decoraciones ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, opciones.redimensionable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    struct Contexto {
        int menor;
        int perfil;
        int solo_nucleo;
        const char* glsl;
    };
    constexpr Contexto kContextos[] = {{2, GLFW_OPENGL_CORE_PROFILE, GLFW_TRUE, "#version 150"},
                                       {0, GLFW_OPENGL_ANY_PROFILE, GLFW_FALSE, "#version 130"}};
    VentanaCreada r;
    for (const Contexto& c : kContextos) {
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, c.menor);
        glfwWindowHint(GLFW_OPENGL_PROFILE, c.perfil);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, c.solo_nucleo);
        r.ventana = glfwCreateWindow(static_cast<int>(opciones.tam_interior.x), static_cast<int>(opciones.tam_interior.y),
                                     titulo.c_str(), nullptr, nullptr);
        r.glsl = c.glsl;
        if (r.ventana != nullptr) break;
    }
    return r;
}

// The open window's handlers, limits, position and icon; then it shows, and its context is
// made current.
void preparar_ventana(GLFWwindow* ventana, EstadoGlfw& estado, const OpcionesVentanaSuite& opciones) {
    glfwSetWindowUserPointer(ventana, &estado);
    glfwSetWindowCloseCallback(ventana, al_cerrar);
    glfwSetDropCallback(ventana, al_soltar);
    glfwSetWindowRefreshCallback(ventana, al_refrescar);
    glfwSetWindowSizeLimits(ventana, static_cast<int>(opciones.tam_minimo.x), static_cast<int>(opciones.tam_minimo.y),
                            opciones.tam_maximo ? static_cast<int>(opciones.tam_maximo->x) : GLFW_DONT_CARE,
                            opciones.tam_maximo ? static_cast<int>(opciones.tam_maximo->y) : GLFW_DONT_CARE);
    if (opciones.posicion_exterior) {
        glfwSetWindowPos(ventana, static_cast<int>(opciones.posicion_exterior->x),
                         static_cast<int>(opciones.posicion_exterior->y));
    }
    if (!opciones.icono.rgba.empty()) {
        std::vector<unsigned char> pixeles(opciones.icono.rgba.begin(), opciones.icono.rgba.end());
        GLFWimage imagen{opciones.icono.ancho, opciones.icono.alto, pixeles.data()};
        glfwSetWindowIcon(ventana, 1, &imagen);
    }
    glfwShowWindow(ventana);
    glfwFocusWindow(ventana);
    // A worker's message wakes the loop below from its wait for input.
    fijar_despertador([]() noexcept { glfwPostEmptyEvent(); });
    glfwMakeContextCurrent(ventana);
    glfwSwapInterval(1);
}

// The toolkit's context over the window: fonts, the GLFW and OpenGL backends, and the key
// handler in front of the toolkit's.
ImGuiContext* iniciar_toolkit(GLFWwindow* ventana, EstadoGlfw& estado, const char* glsl) {
    IMGUI_CHECKVERSION();
    ImGuiContext* contexto = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    cargar_fuentes_suite(io.Fonts);
    ImGui_ImplGlfw_InitForOpenGL(ventana, true);
    estado.tecla_toolkit = glfwSetKeyCallback(ventana, al_teclear);
    ImGui_ImplOpenGL3_Init(glsl);
    // A window full of text can pass the 65,536 vertices a draw list's 16-bit indices reach;
    // the renderer draws it in pieces on a 3.2 context. On the 3.0 fallback the toolkit would
    // stop the program there instead, with the user's work: such a window's far pieces are
    // drawn out of place rather than lost with it.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    return contexto;
}

// What the smoke tests ask of the window through the environment, and where they stand.
struct HumoVentana {
    std::optional<std::string> captura;
    double tras = 2.0;
    bool splash = false;
    // The inner size the window is held to from half-way to the capture, and a left click at
    // a point 0.6 s before the capture, the pointer staying there afterwards.
    std::optional<ImVec2> tam;
    std::optional<ImVec2> clic;
    int fase_clic = 0;  // 0 waiting, 1 pressed, 2 released
    std::optional<std::filesystem::path> pedido;
    int cuadros_pedido = 0;  // frames drawn since the request was seen
    std::FILE* cuadros = nullptr;
};

HumoVentana leer_humo(ContextoVentana& ctx) {
    HumoVentana h;
    if (const char* c = std::getenv("VELTO_HUMO_CAPTURA"); c != nullptr && *c != '\0') h.captura = c;
    if (const char* t = std::getenv("VELTO_HUMO_TRAS"); t != nullptr) {
        if (auto v = tabro::leer_numero_decimal(t)) h.tras = *v;
    }
    // VELTO_HUMO_SPLASH=<n> takes the capture on the splash's n-th frame instead of by the clock:
    // a loaded machine can let a second go by between two frames, which ends the splash.
    if (const char* n = std::getenv("VELTO_HUMO_SPLASH"); h.captura && n != nullptr) {
        if (auto v = tabro::leer_numero_decimal(n); v && *v >= 1.0 && *v <= 1000.0) {
            ctx.humo_cuadro_splash = static_cast<int>(*v);
            h.splash = true;
        }
    }
    h.tam = par_de_entorno("VELTO_HUMO_TAM");
    h.clic = par_de_entorno("VELTO_HUMO_CLIC");
    // VELTO_HUMO_PEDIDO=<file>: the capture is asked for by that file appearing, not by the
    // clock; it is taken on the third frame from there, so that input sent just before the
    // request has been seen and drawn.
    if (const char* p = std::getenv("VELTO_HUMO_PEDIDO"); h.captura && p != nullptr && *p != '\0') h.pedido = p;
    // VELTO_HUMO_CUADROS=<file>: one byte appended per frame drawn, so that a script can wait
    // for the frames that follow its input rather than for the clock.
    if (const char* c = std::getenv("VELTO_HUMO_CUADROS"); c != nullptr && *c != '\0') h.cuadros = std::fopen(c, "ab");
    // Such a script holds a key down for as long as starting its next command takes, which on a
    // loaded machine can pass the repeat delay and turn one Down into several: a window driven
    // by a script never repeats a key.
    if (h.cuadros != nullptr) ImGui::GetIO().KeyRepeatDelay = 1.0e9f;
    return h;
}

// The loop's own state from one frame to the next.
struct BucleVentana {
    Gesto gesto;
    int cuadros_activos = 3;
    double espera = 0.0;
    bool seguir = true;
    // A frame that would draw the picture already on screen is not drawn: a window at rest, or
    // polled while nothing moves, costs no rendering. The fingerprint of the picture shown:
    std::uint64_t huella_mostrada = 0;
    bool omitido = false;
    // The smoke tests' clock starts once the first frame is drawn: the program builds its
    // state inside that frame, which takes seconds under sanitizers on a busy machine.
    double inicio = 0.0;
    bool primer_cuadro = true;
};

void esperar_eventos(GLFWwindow* ventana, EstadoGlfw& estado, BucleVentana& b) {
    // A release held back from the last frame is delivered now, and this frame does not
    // wait for further events.
    if (!estado.liberaciones.empty()) b.cuadros_activos = std::max(b.cuadros_activos, 1);
    entregar_liberaciones(ventana, estado);
    if (b.cuadros_activos > 0 || b.gesto.arrastre || b.gesto.redimension) {
        // Without a buffer swap to pace it, a frame not drawn waits up to a display
        // refresh for input instead of spinning.
        if (b.omitido) {
            glfwWaitEventsTimeout(1.0 / 60.0);
        } else {
            glfwPollEvents();
        }
        --b.cuadros_activos;
    } else {
        const double antes = glfwGetTime();
        glfwWaitEventsTimeout(std::max(b.espera, 0.001));
        // Woken early by an event: let the toolkit settle over a few frames.
        if (glfwGetTime() - antes < b.espera * 0.9) b.cuadros_activos = 3;
    }
    seguir_gesto(ventana, b.gesto);
}

// What the window saw since the last frame, handed to the frame.
void abrir_cuadro(GLFWwindow* ventana, EstadoGlfw& estado, ContextoVentana& ctx) {
    ctx.nuevo_cuadro();
    ctx.maximizada = glfwGetWindowAttrib(ventana, GLFW_MAXIMIZED) == GLFW_TRUE;
    ctx.tam_monitor = tam_monitor_de(ventana);
    ctx.cierre_solicitado = estado.cierre_pedido;
    ctx.archivos_soltados = std::move(estado.soltados);
    estado.cierre_pedido = false;
    estado.soltados.clear();
}

// The rendered frame on screen unless it shows the picture already there, with the captures
// asked for; the smoke capture ends the loop.
void presentar_cuadro(GLFWwindow* ventana, EstadoGlfw& estado, const ContextoVentana& ctx, const HumoVentana& humo,
                      BucleVentana& b) {
    int fw = 0;
    int fh = 0;
    glfwGetFramebufferSize(ventana, &fw, &fh);
    const bool humo_ahora = humo.splash   ? ctx.humo_splash_listo
                            : humo.pedido ? humo.cuadros_pedido >= 3
                                          : !b.primer_cuadro && glfwGetTime() - b.inicio >= humo.tras;
    const bool capturar = ctx.captura || (humo.captura && humo_ahora);
    const std::uint64_t huella = huella_dibujo(*ImGui::GetDrawData(), fw, fh);
    b.omitido = !estado.repintar && !capturar && huella != 0 && huella == b.huella_mostrada;
    if (b.omitido) return;
    glViewport(0, 0, fw, fh);
    glClearColor(0.07f, 0.09f, 0.11f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (ctx.captura) capturar_framebuffer_png(*ctx.captura, fw, fh);
    if (humo.captura && humo_ahora) {
        capturar_framebuffer_png(*humo.captura, fw, fh);
        b.seguir = false;
    }
    glfwSwapBuffers(ventana);
    b.huella_mostrada = huella;
    estado.repintar = false;
}

// After the frame: its window requests, the smoke tests' size, and how long the next wait
// for input may be.
void preparar_siguiente(GLFWwindow* ventana, const ContextoVentana& ctx, const HumoVentana& humo, BucleVentana& b) {
    if (!aplicar_comandos(ventana, ctx.comandos, b.gesto)) b.seguir = false;
    if (!ctx.comandos.empty()) b.cuadros_activos = std::max(b.cuadros_activos, 3);
    if (humo.captura && humo.tam && !b.primer_cuadro && glfwGetTime() - b.inicio >= humo.tras * 0.5) {
        glfwSetWindowSizeLimits(ventana, GLFW_DONT_CARE, GLFW_DONT_CARE, GLFW_DONT_CARE, GLFW_DONT_CARE);
        glfwSetWindowSize(ventana, static_cast<int>(humo.tam->x), static_cast<int>(humo.tam->y));
    }
    if (humo.captura && (humo.tam || humo.clic)) b.cuadros_activos = std::max(b.cuadros_activos, 1);
    b.espera = ctx.repintar_en.value_or(0.5);
    // The layout held for a double click that may still come is laid out anew the frame
    // the wait ends, also with the pointer still.
    if (const std::optional<double> doble = espera_doble_clic()) b.espera = std::min(b.espera, *doble + 0.01);
    // A request not yet seen is looked for five times a second; once seen, frames follow
    // one another until the capture. A script waiting on frames gets ten a second at
    // least, so that a wait for the frame after its input is never long.
    if (humo.pedido) b.espera = std::min(b.espera, 0.2);
    if (humo.cuadros != nullptr) b.espera = std::min(b.espera, 0.1);
    if (humo.cuadros_pedido > 0) b.cuadros_activos = std::max(b.cuadros_activos, 1);
}

}  // namespace

std::optional<ImVec2> tam_pantalla_principal() {
    if (!iniciar_glfw()) return std::nullopt;
    GLFWmonitor* m = glfwGetPrimaryMonitor();
    if (m == nullptr) return std::nullopt;
    const GLFWvidmode* modo = glfwGetVideoMode(m);
    if (modo == nullptr) return std::nullopt;
    return ImVec2(static_cast<float>(modo->width), static_cast<float>(modo->height));
}

int ejecutar_ventana_suite(const OpcionesVentanaSuite& opciones, const std::string& titulo,
                           const std::function<void(ContextoVentana&)>& cuadro) {
    if (!iniciar_glfw()) return fallo_ventana();
    const VentanaCreada creada = crear_ventana(opciones, titulo);
    GLFWwindow* ventana = creada.ventana;
    if (ventana == nullptr) return fallo_ventana();
    ventana_glfw_abierta = true;
    EstadoGlfw estado;
    preparar_ventana(ventana, estado, opciones);
    ImGuiContext* contexto = iniciar_toolkit(ventana, estado, creada.glsl);
    ImGuiIO& io = ImGui::GetIO();

    ContextoVentana ctx;
    HumoVentana humo = leer_humo(ctx);
    BucleVentana b;
    b.inicio = glfwGetTime();
    while (b.seguir) {
        esperar_eventos(ventana, estado, b);
        abrir_cuadro(ventana, estado, ctx);
        if (humo.pedido && humo.cuadros_pedido == 0) {
            std::error_code error;
            if (std::filesystem::exists(*humo.pedido, error)) humo.cuadros_pedido = 1;
        } else if (humo.cuadros_pedido > 0) {
            ++humo.cuadros_pedido;
        }

        ImGui_ImplOpenGL3_NewFrame();
        // The backend has made the font texture on its first frame: the atlas's pixels are no
        // longer needed in memory (tens of MB with the suite's alphabets).
        if (io.Fonts->TexPixelsAlpha8 != nullptr || io.Fonts->TexPixelsRGBA32 != nullptr) io.Fonts->ClearTexData();
        ImGui_ImplGlfw_NewFrame();
        if (humo.captura && humo.clic && !b.primer_cuadro && glfwGetTime() - b.inicio >= humo.tras - 0.6) {
            io.MousePos = *humo.clic;
            io.MouseDown[0] = humo.fase_clic == 0;
            humo.fase_clic = std::min(humo.fase_clic + 1, 2);
        }
        ImGui::NewFrame();
        cuadro(ctx);
        ImGui::Render();
        presentar_cuadro(ventana, estado, ctx, humo, b);
        if (humo.cuadros != nullptr) {
            // '+' for a frame that wants the next one sooner than a tenth of a second: a job's
            // overlay, a pending request or the splash is animating; '.' for a frame of a
            // program at rest (an open dialog's tenth-of-a-second polling is rest).
            const bool animando = ctx.repintar_en && *ctx.repintar_en < 0.1;
            std::fputc(animando ? '+' : '.', humo.cuadros);
            std::fflush(humo.cuadros);
        }
        if (b.primer_cuadro) {
            b.primer_cuadro = false;
            b.inicio = glfwGetTime();
        }
        preparar_siguiente(ventana, ctx, humo, b);
    }
    if (humo.cuadros != nullptr) std::fclose(humo.cuadros);
    fijar_despertador(nullptr);

    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext(contexto);
    glfwDestroyWindow(ventana);
    return 0;
}

}  // namespace velto
