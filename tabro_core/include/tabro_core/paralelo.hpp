// Work cut into pieces and run side by side: the one place where a loader starts threads.
//
// Every failure of a piece (an exception, an allocation that cannot be met) and a thread
// that cannot be started end as a text, never as an exception that escapes a thread;
// the loaders turn that text into their own error.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tabro {

// The cores this process may run on: the processors of its affinity mask, no more than its
// control group's CPU quota allows (rounded up), at least one. Every piece of parallel work
// is counted against it; the machine's processor count says nothing about a process pinned
// to two of them or held to two by its group. The mask is the calling thread's, read on
// every call; the quota is read once.
unsigned nucleos_disponibles();

namespace detalle {
// The cores the affinity mask of the calling thread holds (none when it cannot be read).
std::optional<unsigned> nucleos_de_afinidad();
// The cores a quota allows, from the text of cgroup v2's cpu.max ("max 100000" or
// "200000 100000"), or from cgroup v1's cfs_quota_us and cfs_period_us ("-1" is no quota).
std::optional<unsigned> nucleos_de_cpu_max(std::string_view texto);
std::optional<unsigned> nucleos_de_cfs(std::string_view cuota, std::string_view periodo);
// The smallest quota among the control groups of this process and their ancestors (none
// when there is none).
std::optional<unsigned> nucleos_de_cgroup();
// The same for the groups listed in `grupos` (the text of /proc/self/cgroup) under the
// control group folder `raiz` (/sys/fs/cgroup).
std::optional<unsigned> nucleos_de_cgroup(std::string_view grupos, std::string_view raiz);
}  // namespace detalle

// How many pieces a job of `bytes` bytes is worth cutting into: one per `bytes_por_pieza`,
// at least one, at most the cores this process may use and `maximo`.
unsigned piezas_para(std::size_t bytes, std::size_t bytes_por_pieza, unsigned maximo = 8);

// Runs pieza(0) … pieza(piezas - 1), piece 0 on the calling thread and the others on
// threads kept for the purpose between calls (started the first time they are needed, and
// held to the calling thread's processors), and waits for all of them. When a thread cannot
// be started its piece runs on the calling thread instead. The first failure, in piece order, is
// returned: "memoria insuficiente" for an allocation failure, the exception's own text
// otherwise.
std::expected<void, std::string> en_paralelo(std::size_t piezas, const std::function<void(std::size_t)>& pieza);

}  // namespace tabro
