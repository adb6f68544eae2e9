// The previews of the last run's nodes. A preview holds its step's table as it was, so a
// flow of thousands of steps kept one version of the table per step: a run now keeps
// previews only for the selected node and the cards on screen, and the window keeps those
// and the ones looked at since within a fixed budget. A node looked at without one has it
// made again off the frame, by the run of the flow up to it over what the last run read;
// the newest request wins and the panel shows "Calculando..." meanwhile. The runs go
// through a job slot of their own beside the window's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rivel_ui/trabajos.hpp"
#include "velto_rivel_core/ejecutor.hpp"
#include "velto_servicios/ranura_trabajo.hpp"

namespace rivel_ui {

// At most this many nodes keep previews, taking at most this many bytes of cells.
inline constexpr std::size_t kPreviasGuardadas = 24;
inline constexpr std::size_t kBytesPrevias = std::size_t{256} << 20;

inline constexpr std::string_view kCalculandoPrevia = "Calculando...";

// The nodes a run keeps previews of: the selected one, then the cards on screen, within the
// budget.
std::vector<std::string> nodos_con_previa(const std::optional<std::string>& seleccionado,
                                          std::span<const std::string> a_la_vista);

// Whether the record's outputs lack their tables (the run did not keep them).
bool sin_previa(const rivel::RegistroNodo& registro);

class PreviasNodos {
public:
    struct Respuesta {
        std::uint64_t serie = 0;
        std::string id;
        std::optional<rivel::RegistroNodo> registro;
    };

    // A run's trace comes in, made from `entrada`.
    void instalar(std::shared_ptr<const EntradaEjecucion> entrada, rivel::ResultadoEjecucion& resultado);
    // The flow or its data changed: nothing is made again from the last run.
    void olvidar();
    // The node is looked at: its preview counts as the most recent, and is asked for when
    // missing. An answer that came meanwhile goes into its node's record first. One run at
    // a time: a node asked for while another is made waits its turn, and only the newest.
    void mirar(const std::string& id, rivel::ResultadoEjecucion& resultado);
    bool calculando(std::string_view id) const {
        return (pendiente_ && id_pendiente_ == id) || (siguiente_ && *siguiente_ == id);
    }
    // Waits for the requests running and waiting (tests and benchmarks), installing their
    // answers.
    void esperar(rivel::ResultadoEjecucion& resultado);
    // The slot's text for a run that ended without its answer, once; that node is not
    // asked for again until the next run.
    std::optional<std::string> tomar_aviso() { return std::exchange(aviso_, std::nullopt); }

private:
    void atender(rivel::ResultadoEjecucion& resultado, bool esperando);
    void iniciar(const std::string& id);
    void instalar_respuesta(Respuesta respuesta, rivel::ResultadoEjecucion& resultado);
    void usar(const std::string& id);
    void recortar(rivel::ResultadoEjecucion& resultado);

    std::shared_ptr<const EntradaEjecucion> entrada_;
    std::uint64_t serie_ = 0;
    // The nodes holding previews, the one looked at last at the end.
    std::vector<std::string> recientes_;
    std::string id_pendiente_;
    velto::RanuraTrabajo<Respuesta> pendiente_;
    std::optional<std::string> siguiente_;
    // The nodes whose run ended without an answer since the last run.
    std::vector<std::string> sin_respuesta_;
    std::optional<std::string> aviso_;
};

}  // namespace rivel_ui
