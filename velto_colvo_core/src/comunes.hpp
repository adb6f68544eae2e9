// What the installer engine's two halves share: texts in both languages, the log of a run
// and the kinds of a path; and the desktop's part of a run (escritorio.cpp), which the
// install, modify and uninstall runs of instalador.cpp call in their order.
#pragma once

#include <fmt/format.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "velto_colvo_core/instalador.hpp"
#include "velto_servicios/instalacion.hpp"
#include "velto_servicios/manifiesto.hpp"
#include "velto_servicios/plataforma.hpp"

namespace colvo::interno {

using velto::EntradaManifiesto;
using velto::ManifiestoInstalacion;
using velto::RaizManifiesto;
using Tipo = velto::TipoEntradaManifiesto;

// The component of what belongs to the suite as a whole, not to one program.
inline constexpr std::string_view kSuite = "suite";

// A value in one language's text: a TextoDoble gives its own language, anything else itself.
template <class T>
const T& en_lengua(const T& valor, bool) {
    return valor;
}
inline const std::string& en_lengua(const TextoDoble& valor, bool ingles) { return valor.en_idioma(ingles); }

template <class... A>
TextoDoble doble(std::string_view es, std::string_view en, const A&... valores) {
    return {fmt::format(fmt::runtime(es), en_lengua(valores, false)...),
            fmt::format(fmt::runtime(en), en_lengua(valores, true)...)};
}
// A text of the shared layer or of the system: the same in both languages.
inline TextoDoble igual(std::string t) { return {t, t}; }

inline std::string programa(std::string_view id) { return velto::nombre_archivo_programa(id); }

inline bool es_archivo(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(p, ec));
}
inline bool es_carpeta(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(p, ec));
}

// The log of one run: every line goes to the caller's notice too.
struct Registro {
    const AvisoProgreso& aviso;
    std::vector<TextoDoble> lineas;
    void operator()(TextoDoble linea, std::optional<float> fraccion = std::nullopt) {
        if (aviso) aviso(linea, fraccion);
        lineas.push_back(std::move(linea));
    }
    ResultadoInstalador fin(bool exito, TextoDoble texto_final, std::vector<std::string> conservados = {}) {
        (*this)(texto_final, exito ? std::optional<float>(1.0f) : std::nullopt);
        return {exito, std::move(texto_final), std::move(lineas), std::move(conservados), {}, {}};
    }
};

inline TextoDoble texto_error_creando(const fs::path& ruta, const std::string& error) {
    return doble("Error creando '{}': {}", "Error creating '{}': {}", ruta.string(), error);
}
inline TextoDoble texto_guardar_en_disco(const fs::path& carpeta, const std::string& error) {
    return doble("Error guardando en disco '{}': {}", "Error saving to disk '{}': {}", carpeta.string(), error);
}
inline const TextoDoble kSinManifiesto{"no se pudo escribir el manifiesto: ", "the manifest could not be written: "};

// ---- the desktop's part of a run (escritorio.cpp) -------------------------------------

// Writes the desktop entries, shortcuts, icons and file types of the installed programs,
// in one batch with what `lote` holds already (the origin record) and flushed once with
// the installation's copies; then the manifest records the run complete.
std::expected<void, TextoDoble> integrar(velto::ManifiestoInstalacion& m, const fs::path& carpeta,
                                         const SeleccionInstalacion& sel, const EntornoInstalador& e, Registro& reg,
                                         velto::LoteArchivos& lote);

// What a removal did: paths removed, and listed paths refused as unsafe.
struct CuentaRetiro {
    int retirados = 0;
    std::size_t omitidos = 0;
};
// Takes out the desktop entries, shortcuts, icons, file types and default applications.
CuentaRetiro retirar_integracion(velto::ManifiestoInstalacion& m, const EntornoInstalador& e, Registro& reg);

// The desktop's databases in the user's data folder, for what they now hold: rebuilt while
// there is something to list, else what was generated goes. The applications cache goes with
// the last desktop entry; the MIME database, generated files and the suite's folders, once
// its last package went, when the suite made it (`m` lists its folder). The bar moves from
// `desde` to `hasta`.
void actualizar_bases(const EntornoInstalador& e, const velto::ManifiestoInstalacion& m, Registro& reg, float desde,
                      float hasta);

// The applications cache update-desktop-database writes: when the suite's run made it, it is
// listed, left by the removal passes (the tool writes it again) and taken away once it holds
// nothing but its header, as before the suite came.
bool es_cache_aplicaciones(const velto::EntradaManifiesto& x);

}  // namespace colvo::interno
