// velto_bench_lanzar <report> <program> <argv0> <args...>: starts the program and waits for
// it, then writes "<wall seconds> <peak resident kB>" into the report file. bench/comparar.py
// starts every measured process through it.
//
// A process keeps the largest resident size its parent had when it was started: Linux carries
// the peak across exec, and a child started by Python's posix_spawn shares the harness's
// memory until its exec. Measured straight from the harness, any process whose own peak is
// below the harness's (a few tens of MB) reads as the harness's size. Started from this small
// program, the child carries at most this program's own few hundred kB.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("uso: velto_bench_lanzar <informe> <programa> <argv0> [argumentos...]\n", stderr);
        return 2;
    }
    timespec inicio{};
    clock_gettime(CLOCK_MONOTONIC, &inicio);
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return 2;
    }
    if (pid == 0) {
        execv(argv[2], argv + 3);
        std::perror(argv[2]);
        _exit(127);
    }
    int estado = 0;
    rusage uso{};
    if (wait4(pid, &estado, 0, &uso) < 0) {
        std::perror("wait4");
        return 2;
    }
    timespec fin{};
    clock_gettime(CLOCK_MONOTONIC, &fin);
    const double segundos =
        static_cast<double>(fin.tv_sec - inicio.tv_sec) + static_cast<double>(fin.tv_nsec - inicio.tv_nsec) * 1e-9;
    std::FILE* informe = std::fopen(argv[1], "w");
    if (informe == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::fprintf(informe, "%.9f %ld\n", segundos, uso.ru_maxrss);
    std::fclose(informe);
    if (WIFEXITED(estado)) return WEXITSTATUS(estado);
    return 128 + (WIFSIGNALED(estado) ? WTERMSIG(estado) : 0);
}
