// Work cut into pieces and run side by side: the one place where a loader starts threads.
//
// Every failure of a piece (an exception, an allocation that cannot be met) and a thread
// that cannot be started end as a text, never as an exception that escapes a thread;
// the loaders turn that text into their own error.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace tabro {

// How many pieces a job of `bytes` bytes is worth cutting into: one per `bytes_por_pieza`,
// at least one, at most the machine's cores and `maximo`.
unsigned piezas_para(std::size_t bytes, std::size_t bytes_por_pieza, unsigned maximo = 8);

// Runs pieza(0) … pieza(piezas - 1), piece 0 on the calling thread and the others on
// threads of their own, and waits for all of them. When a thread cannot be started its
// piece runs on the calling thread instead. The first failure, in piece order, is
// returned: "memoria insuficiente" for an allocation failure, the exception's own text
// otherwise.
std::expected<void, std::string> en_paralelo(std::size_t piezas, const std::function<void(std::size_t)>& pieza);

}  // namespace tabro
