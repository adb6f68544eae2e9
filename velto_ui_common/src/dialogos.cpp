// File dialogs: zenity child process on a worker, in-window dialog and the fake.
#include "velto_ui_common/dialogos.hpp"

#include "textos_comunes.hpp"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <stop_token>

#include <imgui.h>

#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_servicios/plataforma.hpp"
#include "velto_servicios/ranura_trabajo.hpp"

namespace velto {

namespace fs = std::filesystem;

namespace {

// The Spanish text comes first and the English one second. Calling one of these constants yields
// the text to show.
constexpr TextoBilingue kTodos{"Todos los archivos", "All files"};
constexpr TextoBilingue kCancelar{"Cancelar", "Cancel"};
using detalle::kAbrir;
constexpr TextoBilingue kGuardar{"Guardar", "Save"};
constexpr TextoBilingue kElegirCarpeta{"Elegir carpeta", "Choose folder"};
constexpr TextoBilingue kNombre{"Nombre:", "Name:"};
constexpr TextoBilingue kRuta{"Ruta:", "Path:"};
constexpr TextoBilingue kTipo{"Tipo:", "Type:"};
constexpr TextoBilingue kSubir{"Subir", "Up"};
constexpr TextoBilingue kTituloAbrir{"Abrir archivo", "Open file"};
constexpr TextoBilingue kTituloGuardar{"Guardar archivo", "Save file"};
constexpr TextoBilingue kTituloCarpeta{"Elegir carpeta", "Choose folder"};
constexpr TextoBilingue kYaExiste{"El archivo ya existe. ¿Reemplazarlo?", "The file already exists. Replace it?"};
constexpr TextoBilingue kReemplazar{"Reemplazar", "Replace"};
constexpr TextoBilingue kCarpetaNoExiste{"La carpeta no existe.", "The folder does not exist."};

}  // namespace

// A filter without extensions lets everything through. Otherwise a file without an extension is
// refused, and the comparison ignores ASCII case: "csv" accepts "A.CSV".
bool pasa_filtro(const fs::path& ruta, const FiltroArchivo& filtro) {
    if (filtro.extensiones.empty()) return true;
    const auto ext = tabro::extension_de_ruta(ruta.native());
    if (!ext || ext->empty()) return false;
    return std::any_of(filtro.extensiones.begin(), filtro.extensiones.end(),
                       [&](const std::string& e) { return tabro::iguales_sin_mayusculas_ascii(e, *ext); });
}

std::vector<FiltroArchivo> filtros_de(tabro::DialogoDatos dialogo) {
    std::vector<FiltroArchivo> filtros;
    for (tabro::FiltroTipos& f : tabro::filtros_dialogo(dialogo))
        filtros.push_back({std::move(f.nombre), std::move(f.extensiones)});
    return filtros;
}

// Builds the full command line, with the program's name first. Saving "a.csv" in "/tmp" gives
// --save, --confirm-overwrite and --filename=/tmp/a.csv. The type filters are left out when a
// folder is being chosen.
std::vector<std::string> argumentos_zenity(const PeticionDialogo& p) {
    std::vector<std::string> a = {"zenity", "--file-selection"};
    if (!p.titulo.empty()) a.push_back("--title=" + p.titulo);
    if (p.tipo == TipoDialogo::Guardar) {
        a.push_back("--save");
        a.push_back("--confirm-overwrite");
    }
    if (p.tipo == TipoDialogo::Carpeta) a.push_back("--directory");
    std::string inicial;
    // Joining an empty path adds the final slash, "/tmp" becoming "/tmp/". That makes zenity start
    // inside the folder, and lets the proposed name be appended directly.
    if (p.carpeta_inicial) inicial = (*p.carpeta_inicial / "").string();
    if (p.tipo == TipoDialogo::Guardar && !p.nombre_propuesto.empty()) inicial += p.nombre_propuesto;
    if (!inicial.empty()) a.push_back("--filename=" + inicial);
    if (p.tipo != TipoDialogo::Carpeta) {
        for (const FiltroArchivo& f : p.filtros) {
            std::string patrones;
            for (const std::string& e : f.extensiones) {
                if (!patrones.empty()) patrones += ' ';
                // The patterns distinguish case, so both forms are given: "csv" becomes "*.csv
                // *.CSV".
                patrones += "*." + tabro::a_minusculas_ascii(e) + " *." + tabro::a_mayusculas_ascii(e);
            }
            // A filter without extensions accepts any file, the same rule as in pasa_filtro.
            if (patrones.empty()) patrones = "*";
            a.push_back("--file-filter=" + f.nombre + " | " + patrones);
        }
        // Added last, so that the program's own filters come before it. Without filters there is
        // nothing to widen.
        if (!p.filtros.empty()) a.push_back(std::string("--file-filter=") + kTodos() + " | *");
    }
    return a;
}

// Any exit code other than 0 counts as no choice, and so does empty output. Just the line ends at
// the back are removed: "/tmp/a b.csv\n" gives "/tmp/a b.csv", with its inner space kept.
std::optional<fs::path> ruta_de_salida_zenity(int codigo, std::string_view salida) {
    if (codigo != 0) return std::nullopt;
    while (!salida.empty() && (salida.back() == '\n' || salida.back() == '\r')) salida.remove_suffix(1);
    if (salida.empty()) return std::nullopt;
    return fs::path(std::string(salida));
}

// ---- zenity -------------------------------------------------------------------------

namespace {

// One zenity child per request, run and waited for on a worker; the answer comes back
// through the worker's channel. A dialog has no time limit: the user takes their time, and
// letting the dialogs go stops the worker, which ends zenity.
std::optional<fs::path> ejecutar_zenity(const std::string& programa, std::vector<std::string> args,
                                        std::stop_token parada) {
    PeticionProceso peticion;
    peticion.programa = programa;
    // The first argument is the program's name, which travels apart in peticion.programa. The list
    // must therefore hold at least that one element.
    peticion.argumentos.assign(std::make_move_iterator(args.begin() + 1), std::make_move_iterator(args.end()));
    peticion.limite_salida = 64 * 1024;
    peticion.tiempo_limite.reset();
    auto r = ejecutar_proceso(peticion, std::move(parada));
    // A process that could not be run and one that was stopped both give the same answer as a
    // cancelled dialog.
    if (!r || r->detenido) return std::nullopt;
    return ruta_de_salida_zenity(r->codigo, r->salida);
}

// Runs one request at a time. etiqueta_ is set from pedir until tomar_resultado hands over the
// answer, and that is what counts as open; a second request in between is refused.
class DialogosZenity final : public DialogosArchivo {
public:
    explicit DialogosZenity(std::string programa) : programa_(std::move(programa)) {}

    bool pedir(PeticionDialogo p) override {
        if (etiqueta_) return false;
        // Copied before the request is moved into the worker's function. It is needed here to
        // label the answer if the worker ends without one.
        etiqueta_ = p.etiqueta;
        // The function owns a copy of the program's name and the request itself, so the worker
        // reads no member of this object while the window goes on using it.
        trabajo_.reemplazar([programa = programa_, p = std::move(p)](EmisorTrabajo<ResultadoDialogo>& emisor,
                                                                     std::stop_token parada) {
            enviar_fin(emisor,
                       ResultadoDialogo{p.etiqueta, ejecutar_zenity(programa, argumentos_zenity(p), std::move(parada))});
        });
        return true;
    }
    bool abierto() const override { return etiqueta_.has_value(); }
    // Polled by the window's side; returns nothing while the worker has not finished.
    std::optional<ResultadoDialogo> tomar_resultado() override {
        if (!etiqueta_) return std::nullopt;
        std::optional<ResultadoDialogo> resultado;
        // A worker that ended without an answer counts as a cancelled dialog: the dialogs
        // have no line to say more.
        if (!trabajo_.atender([&](ResultadoDialogo r) { resultado = std::move(r); },
                              [&](std::string_view) { resultado = ResultadoDialogo{*etiqueta_, std::nullopt}; })) {
            return std::nullopt;
        }
        // Cleared after the callbacks, since the one for a failed worker still reads it. From here
        // on a new request is accepted.
        etiqueta_.reset();
        return resultado;
    }

private:
    std::string programa_;
    std::optional<int> etiqueta_;
    // Last, so it goes first: its worker is asked to stop (zenity is ended) and joined.
    RanuraTrabajo<ResultadoDialogo> trabajo_;
};

// ---- in-window dialog -----------------------------------------------------------------

class DialogosEnVentana final : public DialogosArchivo {
public:
    // Prepares the state and reads the folder, but opens nothing on screen: dibujar opens the
    // popup in its next call. Refused while another request is open.
    bool pedir(PeticionDialogo p) override {
        if (peticion_) return false;
        std::error_code ec;
        // The caller's folder, else the one this dialog was last left in, else the
        // working folder.
        if (p.carpeta_inicial && fs::is_directory(*p.carpeta_inicial, ec)) {
            carpeta_ = *p.carpeta_inicial;
        } else if (ultima_carpeta_ && fs::is_directory(*ultima_carpeta_, ec)) {
            carpeta_ = *ultima_carpeta_;
        } else {
            carpeta_ = fs::current_path(ec);
        }
        nombre_ = p.nombre_propuesto;
        enfocar_nombre_ = true;
        // Back to the first filter before the folder is read: an index left from an earlier
        // request could lie beyond the end of the new list.
        filtro_ = 0;
        // Must be set before leer_carpeta, which reads the type and filters from it, and after the
        // proposed name has been copied out of p.
        peticion_ = std::move(p);
        abrir_ = true;
        leer_carpeta();
        return true;
    }
    bool abierto() const override { return peticion_.has_value(); }
    std::optional<ResultadoDialogo> tomar_resultado() override {
        // Moving from an optional leaves it holding a value, so it is reset explicitly; otherwise
        // the same answer would be delivered twice.
        auto r = std::move(resultado_);
        resultado_.reset();
        return r;
    }

    // Draws one frame of the dialog and handles its input. Every way out goes through terminar,
    // which leaves the answer for tomar_resultado, and each early return inside the popup first
    // balances the ImGui calls begun before it.
    void dibujar(const PaletaSuite& paleta) override {
        if (!peticion_) return;
        const char* titulo = peticion_->titulo.empty()
                                 ? (peticion_->tipo == TipoDialogo::Abrir     ? kTituloAbrir()
                                    : peticion_->tipo == TipoDialogo::Guardar ? kTituloGuardar()
                                                                              : kTituloCarpeta())
                                 : peticion_->titulo.c_str();
        // ImGui takes the identifier from the part after "###" alone, so the popup stays the same
        // one whatever its title says.
        const std::string id = std::string(titulo) + "###velto_dialogo_archivo";
        // Opened once, and here instead of in pedir, because OpenPopup and BeginPopupModal must
        // see the same identifier stack.
        if (abrir_) {
            ImGui::OpenPopup(id.c_str());
            abrir_ = false;
        }
        const ImGuiViewport* vp = ImGui::GetMainViewport();
        ImGui::SetNextWindowSize(ImVec2(std::min(720.0f, vp->Size.x - 40), std::min(480.0f, vp->Size.y - 40)),
                                 ImGuiCond_Appearing);
        ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_Appearing,
                                ImVec2(0.5f, 0.5f));
        bool abierto = true;
        // When this returns false EndPopup must not be called. The flag starts as true in each
        // frame, so finding it false means that the title bar's close button was pressed, which
        // counts as cancelling.
        if (!ImGui::BeginPopupModal(id.c_str(), &abierto)) {
            if (!abierto) terminar(std::nullopt);
            return;
        }
        if (ImGui::Button(kSubir()) && carpeta_.has_parent_path()) {
            carpeta_ = carpeta_.parent_path();
            leer_carpeta();
        }
        ImGui::SameLine();
        ImGui::TextColored(paleta.texto_suave.vec4(), "%s", carpeta_.string().c_str());
        // Height kept free below the list for the name row and the button row; the negative size
        // passed to the child means "all but this much".
        const float pie = ImGui::GetFrameHeightWithSpacing() * 2.2f;
        ImGui::BeginChild("##lista", ImVec2(0, -pie), true);
        // The folder change waits until the loop is over: leer_carpeta rebuilds entradas_, which
        // would invalidate the references in use here.
        std::optional<fs::path> entrar;
        for (std::size_t i = 0; i < entradas_.size(); ++i) {
            const auto& [ruta, es_carpeta] = entradas_[i];
            const std::string nombre = (es_carpeta ? "[+] " : "    ") + ruta.filename().string();
            const bool elegido = ruta.filename().string() == nombre_;
            // The entries share the label "entrada", so the index is what keeps their identifiers
            // apart.
            ImGui::PushID(static_cast<int>(i));
            const bool clic = seleccionable_entero("entrada", nombre, elegido, ImGuiSelectableFlags_AllowDoubleClick);
            ImGui::PopID();
            if (clic) {
                if (es_carpeta) {
                    // A single click on a folder changes nothing; a double click enters it. On a
                    // file, one click copies its name to the box and a double click chooses it.
                    if (ImGui::IsMouseDoubleClicked(0)) entrar = ruta;
                } else {
                    nombre_ = ruta.filename().string();
                    if (ImGui::IsMouseDoubleClicked(0)) {
                        // The child window is still open at this point, so it has to be ended
                        // before the popup.
                        ImGui::EndChild();
                        terminar(ruta);
                        ImGui::CloseCurrentPopup();
                        ImGui::EndPopup();
                        return;
                    }
                }
            }
        }
        ImGui::EndChild();
        if (entrar) {
            carpeta_ = *entrar;
            leer_carpeta();
        }
        {
            const bool carpeta = peticion_->tipo == TipoDialogo::Carpeta;
            char buf[512];
            const std::size_t n = std::min(nombre_.size(), sizeof buf - 1);
            // InputText edits a plain buffer, so the name is copied in on every frame, up to 511
            // bytes and the terminator. nombre_ changes just when an edit is reported.
            std::copy_n(nombre_.data(), n, buf);
            buf[n] = '\0';
            // Each field's label before it: the toolkit's own label would follow the box and
            // read as the label of the file-type list beside it.
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(carpeta ? kRuta() : kNombre());
            ImGui::SameLine();
            ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.55f);
            if (enfocar_nombre_) {
                ImGui::SetKeyboardFocusHere();
                enfocar_nombre_ = false;
            }
            // Focused by the dialog, the box's text is selected: typing replaces the proposed name.
            // Choosing a folder, the box takes a path to go to.
            if (ImGui::InputText("##nombre", buf, sizeof buf, ImGuiInputTextFlags_AutoSelectAll)) {
                // An edit makes the notice about a missing folder obsolete, so it goes away with
                // the first change.
                nombre_ = buf;
                carpeta_ausente_ = false;
            }
            if (!carpeta && !peticion_->filtros.empty()) {
                ImGui::SameLine();
                ImGui::TextUnformatted(kTipo());
                ImGui::SameLine();
                ImGui::SetNextItemWidth(-1);
                if (ImGui::BeginCombo("##filtro", peticion_->filtros[filtro_].nombre.c_str())) {
                    for (std::size_t i = 0; i < peticion_->filtros.size(); ++i) {
                        if (ImGui::Selectable(peticion_->filtros[i].nombre.c_str(), i == filtro_)) {
                            filtro_ = i;
                            // The filter is applied while the folder is read, not while it is
                            // drawn, so a new choice needs a new reading.
                            leer_carpeta();
                        }
                    }
                    ImGui::EndCombo();
                }
            }
        }
        const char* aceptar = peticion_->tipo == TipoDialogo::Abrir     ? kAbrir()
                              : peticion_->tipo == TipoDialogo::Guardar ? kGuardar()
                                                                        : kElegirCarpeta();
        // Choosing a folder, an empty box is valid and means the folder shown. The other two types
        // need a name.
        const bool puede = peticion_->tipo == TipoDialogo::Carpeta || !nombre_.empty();
        // Child windows count too, so Enter also works while the file list has the focus.
        const bool intro = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) &&
                           (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                            ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)));
        if (!puede) ImGui::BeginDisabled();
        const bool pulsado = ImGui::Button(aceptar, ImVec2(140, 0));
        if (!puede) ImGui::EndDisabled();
        // Enter confirms like the button; a second Enter on the replace question replaces.
        if (intro && reemplazar_ && *reemplazar_ == ruta_escrita()) {
            const fs::path ruta = *reemplazar_;
            terminar(ruta);
            ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
            return;
        }
        // aceptar_eleccion runs only on a press, as it changes state even when it returns false:
        // it may have entered a folder or raised a notice, and the dialog stays open.
        if (puede && (pulsado || intro) && aceptar_eleccion()) {
            ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
            return;
        }
        if (carpeta_ausente_) {
            ImGui::SameLine();
            ImGui::TextColored(paleta.ambar.vec4(), "%s", kCarpetaNoExiste());
        }
        // The question holds for one path. Asked about "/tmp/a.csv", it is dropped as soon as the
        // name or the folder leads elsewhere.
        if (reemplazar_ && *reemplazar_ != ruta_escrita()) reemplazar_.reset();
        if (reemplazar_) {
            ImGui::SameLine();
            ImGui::TextColored(paleta.ambar.vec4(), "%s", kYaExiste());
            ImGui::SameLine();
            if (ImGui::Button(kReemplazar())) {
                const fs::path ruta = *reemplazar_;
                terminar(ruta);
                ImGui::CloseCurrentPopup();
                ImGui::EndPopup();
                return;
            }
        }
        ImGui::SameLine();
        // Cancelling does not return early: it goes on to the EndPopup below, which must be
        // reached once.
        if (ImGui::Button(kCancelar(), ImVec2(120, 0)) || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
            terminar(std::nullopt);
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }

private:
    // The name box's text as a path: absolute, "~/..." or relative to the folder shown.
    fs::path ruta_escrita() const {
        std::string texto = nombre_;
        // "~/x.csv" with HOME at "/home/u" becomes "/home/u/x.csv". Without HOME the text is kept
        // and read as a relative name.
        if (texto == "~" || texto.starts_with("~/")) {
            if (auto home = std::getenv("HOME"); home != nullptr && *home != '\0') texto = home + texto.substr(1);
        }
        // Joining with an absolute path discards the left side: "/data" with "/tmp/a.csv" gives
        // "/tmp/a.csv", while "a.csv" gives "/data/a.csv".
        return carpeta_ / fs::path(texto);
    }

    // The accept button or Enter: a typed folder opens that folder; a file is chosen, or
    // questioned first when saving would replace it; choosing a folder, the folder shown is
    // chosen once the box is empty. True when the dialog closed.
    bool aceptar_eleccion() {
        const bool carpeta = peticion_->tipo == TipoDialogo::Carpeta;
        if (carpeta && nombre_.empty()) {
            terminar(carpeta_);
            return true;
        }
        const fs::path ruta = ruta_escrita();
        std::error_code ec;
        // Choosing a folder, anything that is not an existing folder ends here, so the file cases
        // further down concern opening and saving alone.
        if (carpeta && !fs::is_directory(ruta, ec)) {
            carpeta_ausente_ = true;
            enfocar_nombre_ = true;
            return false;
        }
        if (fs::is_directory(ruta, ec)) {
            // Normalizing resolves the dots in the text: from "/data/in", typing "../out" shows
            // "/data/out". It keeps a final slash, which is removed next.
            carpeta_ = ruta.lexically_normal();
            // "sub/" opens "sub", and is chosen as such.
            if (carpeta_.has_relative_path() && !carpeta_.has_filename()) carpeta_ = carpeta_.parent_path();
            // The box held the folder's name, which has now been used. Saving gets the proposed
            // name back; otherwise it is emptied, and when choosing a folder a second Enter then
            // accepts the folder just opened.
            nombre_ = peticion_->tipo == TipoDialogo::Guardar ? peticion_->nombre_propuesto : std::string();
            reemplazar_.reset();
            enfocar_nombre_ = true;
            leer_carpeta();
            return false;
        }
        // A name that goes through folders that are not there is refused, not made: a slip
        // in the name box would otherwise leave a chain of new folders behind the file.
        if (peticion_->tipo == TipoDialogo::Guardar && !fs::is_directory(ruta.parent_path(), ec)) {
            carpeta_ausente_ = true;
            enfocar_nombre_ = true;
            return false;
        }
        // Saving over an existing file asks first, as the system's dialogs do.
        if (peticion_->tipo == TipoDialogo::Guardar && fs::exists(ruta, ec)) {
            // The path is kept and the dialog stays open. dibujar shows the question and finishes
            // when it is confirmed.
            reemplazar_ = ruta;
            return false;
        }
        terminar(ruta);
        return true;
    }

    // Turns the open request into a result, with no path when cancelled. It does not touch the
    // popup: the caller closes that.
    void terminar(std::optional<fs::path> ruta) {
        // The next dialog shows the folder this one showed (a chosen folder, when choosing one):
        // a relative name typed again reads the same, "out/x.csv" twice is the same file.
        if (ruta) ultima_carpeta_ = peticion_ && peticion_->tipo == TipoDialogo::Carpeta ? *ruta : carpeta_;
        reemplazar_.reset();
        // The label comes from the request, so the result is built before the request is cleared.
        resultado_ = ResultadoDialogo{peticion_ ? peticion_->etiqueta : 0, std::move(ruta)};
        peticion_.reset();
    }

    // Rebuilds the list for carpeta_ and needs peticion_ to be set. Names starting with a dot are
    // skipped. The calls report errors through ec instead of throwing: a folder that cannot be
    // opened gives an empty list, and an error midway keeps what was read so far.
    void leer_carpeta() {
        entradas_.clear();
        std::error_code ec;
        for (fs::directory_iterator it(carpeta_, fs::directory_options::skip_permission_denied, ec), fin;
             !ec && it != fin; it.increment(ec)) {
            const fs::path& p = it->path();
            if (p.filename().string().starts_with('.')) continue;
            // A separate error code, so that an entry whose type cannot be read does not end the
            // loop. Such an entry is treated as a file.
            std::error_code ec2;
            const bool es_carpeta = it->is_directory(ec2);
            // Folders are listed whatever the filter, or the user could not reach the files inside
            // them. Choosing a folder, files are left out.
            if (!es_carpeta) {
                if (peticion_->tipo == TipoDialogo::Carpeta) continue;
                if (!peticion_->filtros.empty() && !pasa_filtro(p, peticion_->filtros[filtro_])) continue;
            }
            entradas_.emplace_back(p, es_carpeta);
        }
        // Folders go first, then names in plain character order, so "B" comes before "a".
        std::sort(entradas_.begin(), entradas_.end(), [](const auto& a, const auto& b) {
            if (a.second != b.second) return a.second;
            return a.first.filename() < b.first.filename();
        });
    }

    // Holding a request is what makes the dialog open; terminar clears it.
    std::optional<PeticionDialogo> peticion_;
    std::optional<ResultadoDialogo> resultado_;
    fs::path carpeta_;
    std::string nombre_;
    // Index into the request's filters, meaningful only when that list is not empty.
    std::size_t filtro_ = 0;
    bool abrir_ = false;
    bool enfocar_nombre_ = false;
    bool carpeta_ausente_ = false;  // the last name given to save goes through missing folders
    std::optional<fs::path> ultima_carpeta_;
    // The existing file whose replacement is being asked about; empty when there is no question on
    // screen.
    std::optional<fs::path> reemplazar_;
    // The path of each entry shown, and whether it is a folder.
    std::vector<std::pair<fs::path, bool>> entradas_;
};

}  // namespace

std::unique_ptr<DialogosArchivo> crear_dialogos_zenity(std::string programa) {
    return std::make_unique<DialogosZenity>(std::move(programa));
}

std::unique_ptr<DialogosArchivo> crear_dialogos_en_ventana() { return std::make_unique<DialogosEnVentana>(); }

std::unique_ptr<DialogosArchivo> crear_dialogos_archivo() {
    // The choice is made once, when the dialogs are created: zenity if the program is found, the
    // in-window dialog otherwise.
    if (buscar_programa("zenity")) return crear_dialogos_zenity();
    return crear_dialogos_en_ventana();
}

// Follows the same rule as the real dialogs, one request at a time. An accepted request is copied
// to peticiones, where it can be inspected later; a refused one leaves no trace.
bool DialogosFalsos::pedir(PeticionDialogo peticion) {
    if (pendiente_) return false;
    peticiones.push_back(peticion);
    pendiente_ = std::move(peticion);
    return true;
}

// Answers at the first call after a request, taking the next entry of respuestas. With the queue
// empty the result has no path, as if cancelled. Without a pending request no prepared answer is
// used up.
std::optional<ResultadoDialogo> DialogosFalsos::tomar_resultado() {
    if (!pendiente_) return std::nullopt;
    ResultadoDialogo r{pendiente_->etiqueta, std::nullopt};
    if (!respuestas.empty()) {
        r.ruta = std::move(respuestas.front());
        respuestas.pop_front();
    }
    pendiente_.reset();
    return r;
}

}  // namespace velto
