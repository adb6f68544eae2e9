// crontab's stand-in for tests: the user's table in memory and every call recorded, so no
// test ever reads or writes the real crontab.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "velto_rivel_core/programador.hpp"

namespace rivel {

struct CrontabFalso {
    std::optional<std::string> tabla;  // none: the user has no crontab
    bool falla_al_iniciar = false;
    bool truncada = false;
    int codigo_escritura = 0;
    std::vector<std::vector<std::string>> llamadas;

    EjecutorCrontab ejecutor() {
        return [this](const velto::PeticionProceso& p) -> std::expected<velto::ResultadoProceso, std::string> {
            llamadas.push_back(p.argumentos);
            if (falla_al_iniciar) return std::unexpected("No such file or directory");
            EXPECT_EQ(p.programa, "crontab");
            velto::ResultadoProceso r;
            r.codigo = 0;
            if (p.argumentos == std::vector<std::string>{"-l"}) {
                if (!tabla) {
                    r.codigo = 1;
                    r.errores = "no crontab for prueba\n";
                } else {
                    r.salida = *tabla;
                    r.salida_truncada = truncada;
                }
            } else if (p.argumentos == std::vector<std::string>{"-"}) {
                r.codigo = codigo_escritura;
                if (codigo_escritura == 0) {
                    tabla = p.entrada.value_or("");
                } else {
                    r.errores = "  errors in crontab file, can't install.\n";
                }
            }
            return r;
        };
    }
};

}  // namespace rivel
