// Helpers of the suite-service tests: fresh folders, stand-in programs, waiting for files,
// and the local HTTP test server (environment variables for one test: ordenes_prueba.hpp).
#pragma once

#include "velto_servicios/http.hpp"

#include "carpeta_prueba.hpp"
#include "ordenes_prueba.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velto::prueba {

// A fresh folder of its own, inside one test folder that goes when the test program ends.
inline std::filesystem::path carpeta_nueva() {
    static const ::prueba::CarpetaPrueba todas("velto_servicios");
    return ::prueba::carpeta_unica(todas.ruta(), "c");
}

using ::prueba::VariableEntorno;

// A stand-in program that writes its path and its arguments, "[argument]" one per line,
// to `salida`.
inline void crear_programa(const std::filesystem::path& carpeta, std::string_view nombre,
                           const std::filesystem::path& salida) {
    const std::filesystem::path ruta = carpeta / nombre;
    escribir_archivo(ruta, "#!/bin/sh\n{ echo \"$0\"; for a in \"$@\"; do echo \"[$a]\"; done; } > '" +
                               salida.string() + ".tmp' && mv '" + salida.string() + ".tmp' '" + salida.string() +
                               "'\n");
    std::filesystem::permissions(ruta, std::filesystem::perms::owner_all);
}

// Waits up to a minute (a loaded machine is slow) for a file to exist with content ending in a line break.
inline std::optional<std::string> esperar_archivo(const std::filesystem::path& ruta) {
    for (int i = 0; i < 6000; ++i) {
        std::error_code ec;
        if (std::filesystem::exists(ruta, ec)) {
            std::string t = leer_archivo(ruta);
            if (!t.empty() && t.back() == '\n') return t;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// Waits up to a minute for every ended child of this process to be reaped (a zombie is
// an ended child nobody waited for); peeks without reaping.
inline bool esperar_sin_hijos_terminados() {
    for (int i = 0; i < 6000; ++i) {
        siginfo_t info{};
        if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Every name under a folder, sorted: "/" after folders, "@" after links, and with
// `con_bytes` "=" and the content after files.
inline std::vector<std::string> contenido_arbol(const std::filesystem::path& carpeta, bool con_bytes = false) {
    std::vector<std::string> r;
    namespace fs = std::filesystem;
    for (auto it = fs::recursive_directory_iterator(carpeta); it != fs::recursive_directory_iterator(); ++it) {
        std::string nombre = fs::relative(it->path(), carpeta).string();
        if (it->is_symlink()) nombre += "@";
        else if (it->is_directory()) nombre += "/";
        else if (con_bytes) nombre += "=" + leer_archivo(it->path());
        r.push_back(nombre);
    }
    std::sort(r.begin(), r.end());
    return r;
}

// `diff -r` finds the two trees equal.
inline testing::AssertionResult iguales_para_diff(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto s = ::prueba::ejecutar({"diff", "-r", a.string(), b.string()});
    if (s.codigo == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "diff -r: " << s.texto;
}

inline std::vector<std::string> lineas(const std::string& texto) {
    std::vector<std::string> r;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        auto fin = texto.find('\n', inicio);
        if (fin == std::string::npos) fin = texto.size();
        r.push_back(texto.substr(inicio, fin - inicio));
        inicio = fin + 1;
    }
    return r;
}

// The Python test server of tests/data, on a free loopback port.
class ServidorHttp {
public:
    ServidorHttp() {
        // A proxy from the environment must not see the loopback requests of the tests.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        const std::string orden = "/usr/bin/python3 " + std::string(VELTO_SOURCE_DIR) + "/velto_servicios/tests/data/servidor_http.py";
        tubo_ = popen(orden.c_str(), "r");
        if (tubo_ == nullptr) return;
        char linea[64] = {};
        if (std::fgets(linea, sizeof linea, tubo_) != nullptr) puerto_ = std::atoi(linea);
    }
    ~ServidorHttp() {
        if (tubo_ == nullptr) return;
        if (puerto_ > 0) pedir_salida();
        pclose(tubo_);
    }
    ServidorHttp(const ServidorHttp&) = delete;
    ServidorHttp& operator=(const ServidorHttp&) = delete;

    bool listo() const { return puerto_ > 0; }
    int puerto() const { return puerto_; }
    std::string url(std::string_view ruta) const {
        return "http://127.0.0.1:" + std::to_string(puerto_) + std::string(ruta);
    }

private:
    void pedir_salida() {
        PeticionHttp p;
        p.url = url("/salir");
        p.tiempo_espera = 5;
        (void)ejecutar_peticion_http(p);
    }
    FILE* tubo_ = nullptr;
    int puerto_ = 0;
};

// A test suite whose cases share one test server, started before its first case; a case
// is skipped when the server could not start.
class PruebaConServidor : public testing::Test {
protected:
    static void SetUpTestSuite() { servidor_ = new ServidorHttp(); }
    static void TearDownTestSuite() {
        delete servidor_;
        servidor_ = nullptr;
    }
    void SetUp() override {
        if (!servidor_->listo()) GTEST_SKIP() << "no se pudo iniciar el servidor de pruebas";
    }
    static std::string url(std::string_view ruta) { return servidor_->url(ruta); }
    static inline ServidorHttp* servidor_ = nullptr;
};

}  // namespace velto::prueba
