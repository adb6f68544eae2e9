// Headless toolkit context.
#include "velto_ui_common/arnes.hpp"

#include <GLFW/glfw3.h>

#include "velto_ui_common/fuentes.hpp"

namespace velto {

// Runs the toolkit without a window or a renderer: the input methods write straight into the
// context's IO, cuadro wraps one frame around the caller's drawing function, and the draw data can
// be read afterwards. Input set before a cuadro is seen by that frame; keys and mouse buttons stay
// down until released, while wheel movement is cleared when the frame ends. The contexts share one
// font atlas, built on first use and kept until the process ends, so the fonts are prepared once.
ImFontAtlas *atlas_compartido() {
  static ImFontAtlas *atlas = [] {
    auto *a = new ImFontAtlas();
    cargar_fuentes_suite(a);
    unsigned char *pixeles = nullptr;
    int w = 0;
    int h = 0;
    // Asking for the pixels builds the atlas, which NewFrame needs; the pixels themselves go
    // unused, as nothing is uploaded.
    a->GetTexDataAsRGBA32(&pixeles, &w, &h);
    return a;
  }();
  return atlas;
}

namespace {

// The key map of the toolkit's GLFW backend, so that IsKeyPressed(GLFW_KEY_*)
// and the toolkit's own navigation agree with the real programs.
void mapear_teclas(ImGuiIO &io) {
  io.KeyMap[ImGuiKey_Tab] = GLFW_KEY_TAB;
  io.KeyMap[ImGuiKey_LeftArrow] = GLFW_KEY_LEFT;
  io.KeyMap[ImGuiKey_RightArrow] = GLFW_KEY_RIGHT;
  io.KeyMap[ImGuiKey_UpArrow] = GLFW_KEY_UP;
  io.KeyMap[ImGuiKey_DownArrow] = GLFW_KEY_DOWN;
  io.KeyMap[ImGuiKey_PageUp] = GLFW_KEY_PAGE_UP;
  io.KeyMap[ImGuiKey_PageDown] = GLFW_KEY_PAGE_DOWN;
  io.KeyMap[ImGuiKey_Home] = GLFW_KEY_HOME;
  io.KeyMap[ImGuiKey_End] = GLFW_KEY_END;
  io.KeyMap[ImGuiKey_Insert] = GLFW_KEY_INSERT;
  io.KeyMap[ImGuiKey_Delete] = GLFW_KEY_DELETE;
  io.KeyMap[ImGuiKey_Backspace] = GLFW_KEY_BACKSPACE;
  io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;
  io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
  io.KeyMap[ImGuiKey_Escape] = GLFW_KEY_ESCAPE;
  io.KeyMap[ImGuiKey_KeyPadEnter] = GLFW_KEY_KP_ENTER;
  io.KeyMap[ImGuiKey_A] = GLFW_KEY_A;
  io.KeyMap[ImGuiKey_C] = GLFW_KEY_C;
  io.KeyMap[ImGuiKey_V] = GLFW_KEY_V;
  io.KeyMap[ImGuiKey_X] = GLFW_KEY_X;
  io.KeyMap[ImGuiKey_Y] = GLFW_KEY_Y;
  io.KeyMap[ImGuiKey_Z] = GLFW_KEY_Z;
}

} // namespace

ArnesImGui::ArnesImGui(ImVec2 tam_pantalla) {
  anterior_ = ImGui::GetCurrentContext();
  // With another context already current, CreateContext leaves that one current, hence the
  // explicit switch. The earlier context is kept for the destructor to put back, so nested
  // harnesses must end in reverse order.
  contexto_ = ImGui::CreateContext(atlas_compartido());
  ImGui::SetCurrentContext(contexto_);
  ImGuiIO &io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = tam_pantalla;
  io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
  io.DeltaTime = delta;
  // As the window's renderer: a window's vertices may pass 65,536, drawn in pieces.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  mapear_teclas(io);
  if (atlas_compartido()->Fonts.Size > 0)
    io.FontDefault = atlas_compartido()->Fonts[0];
}

ArnesImGui::~ArnesImGui() {
  // The context does not own the atlas it was given, so the shared one survives for the next
  // harness.
  ImGui::DestroyContext(contexto_);
  ImGui::SetCurrentContext(anterior_ == contexto_ ? nullptr : anterior_);
}

void ArnesImGui::cuadro(const std::function<void()> &fn) {
  ImGui::SetCurrentContext(contexto_);
  ventana.nuevo_cuadro();
  ImGuiIO &io = ImGui::GetIO();
  io.DeltaTime = delta;
  ImGui::NewFrame();
  fn();
  ImGui::Render();
  // nuevo_cuadro leaves these two alone so that they can be set before cuadro; they are cleared
  // once fn has seen them. The requests in comandos stay readable until the next cuadro.
  ventana.cierre_solicitado = false;
  ventana.archivos_soltados.clear();
  io.MouseWheel = 0.0f;
  io.MouseWheelH = 0.0f;
}

void en_ventana_completa(const std::function<void()> &fn) {
  const ImGuiViewport *vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->Pos);
  ImGui::SetNextWindowSize(vp->Size);
  ImGui::Begin("##arnes", nullptr,
               ImGuiWindowFlags_NoDecoration |
                   ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  fn();
  ImGui::End();
}

void ArnesImGui::cuadro_en_ventana(const std::function<void()> &fn) {
  cuadro([&] { en_ventana_completa(fn); });
}

void ArnesImGui::mover_raton(ImVec2 pos) {
  ImGui::SetCurrentContext(contexto_);
  ImGui::GetIO().MousePos = pos;
}

void ArnesImGui::raton_fuera() {
  ImGui::SetCurrentContext(contexto_);
  // This position is the toolkit's own mark for no mouse, so nothing counts as hovered.
  ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
}

void ArnesImGui::boton_raton(int boton, bool abajo) {
  ImGui::SetCurrentContext(contexto_);
  ImGui::GetIO().MouseDown[boton] = abajo;
}

void ArnesImGui::rueda(float vertical, float horizontal) {
  ImGui::SetCurrentContext(contexto_);
  // Movement adds up until the frame ends: two calls of 1 before a cuadro scroll by 2.
  ImGui::GetIO().MouseWheel += vertical;
  ImGui::GetIO().MouseWheelH += horizontal;
}

void ArnesImGui::tecla(int codigo_glfw, bool abajo) {
  ImGui::SetCurrentContext(contexto_);
  ImGui::GetIO().KeysDown[codigo_glfw] = abajo;
}

void ArnesImGui::modificadores(bool ctrl, bool shift, bool alt) {
  ImGui::SetCurrentContext(contexto_);
  ImGuiIO &io = ImGui::GetIO();
  io.KeyCtrl = ctrl;
  io.KeyShift = shift;
  io.KeyAlt = alt;
}

void ArnesImGui::caracter(unsigned int c) {
  ImGui::SetCurrentContext(contexto_);
  ImGui::GetIO().AddInputCharacter(c);
}

// A toolkit button normally reports its click on release, so fn runs twice and may act on the
// second run. The pointer stays at pos.
void ArnesImGui::clic(ImVec2 pos, const std::function<void()> &fn, int boton) {
  mover_raton(pos);
  boton_raton(boton, true);
  cuadro(fn);
  boton_raton(boton, false);
  cuadro(fn);
}

void ArnesImGui::pulsar_tecla(int codigo_glfw,
                              const std::function<void()> &fn) {
  tecla(codigo_glfw, true);
  cuadro(fn);
  tecla(codigo_glfw, false);
  cuadro(fn);
}

void ArnesImGui::pulsar_teclas(std::span<const int> codigos_glfw, bool ctrl,
                               const std::function<void()> &fn) {
  // This overwrites the modifiers and the release clears them, so a shift held beforehand through
  // modificadores is lost.
  modificadores(ctrl, false);
  for (int t : codigos_glfw)
    tecla(t, true);
  cuadro(fn);
  for (int t : codigos_glfw)
    tecla(t, false);
  modificadores(false, false);
  cuadro(fn);
}

const ImDrawData *ArnesImGui::datos_dibujo() const {
  // Reads whichever context is current, which is this one right after its cuadro; the data last
  // until the next frame starts.
  return ImGui::GetDrawData();
}

} // namespace velto
