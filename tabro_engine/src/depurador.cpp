// The step debugger. The parsed tree is evaluated in place: each node that produces a
// value is replaced by a literal of it, so the formula rendered after every step shows
// what has been computed so far. Nodes are addressed by their path from the root.
#include "tabro_engine/depurador.hpp"

#include "tabro_engine/funciones.hpp"

#include "tabro_core/numeros.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace tabro {
namespace {

using Tipo = ExpresionFormula::Tipo;
using Ruta = std::vector<SegmentoRuta>;

constexpr std::array<std::string_view, 13> kSimbolos = {"+", "-", "*", "/", "%", "==", "!=", "<", "<=", ">", ">=",
                                                        "Y", "O"};

enum class FormaRecorrido : std::uint8_t { O, Y, Si, SiError, Cambiar, LlamadaBusqueda, LlamadaAgregado, General };

// How the debugger walks a call, from the registry's kind of its name. FILA keeps the
// general form: its arguments are evaluated (and reported) before it refuses them.
FormaRecorrido forma_de(const ExpresionFormula& llamada, const FuncionRegistrada* f) {
    if (!f) return FormaRecorrido::General;
    switch (f->clase) {
        case ClaseFuncion::FormaEspecial:
            switch (f->forma) {
                case FormaEspecial::O: return FormaRecorrido::O;
                case FormaEspecial::Y: return FormaRecorrido::Y;
                case FormaEspecial::Si: return FormaRecorrido::Si;
                case FormaEspecial::SiError: return FormaRecorrido::SiError;
                case FormaEspecial::Cambiar: return FormaRecorrido::Cambiar;
                case FormaEspecial::FilaActual: return FormaRecorrido::General;
            }
            return FormaRecorrido::General;
        case ClaseFuncion::Busqueda: return FormaRecorrido::LlamadaBusqueda;
        case ClaseFuncion::AgregadoColumna: return FormaRecorrido::LlamadaAgregado;
        case ClaseFuncion::AgregadoOIncorporada: {
            const bool columna = llamada.hijos.size() == 1 && llamada.hijos[0].tipo == Tipo::Columna;
            return columna ? FormaRecorrido::LlamadaAgregado : FormaRecorrido::General;
        }
        case ClaseFuncion::Incorporada:
        case ClaseFuncion::Operador: return FormaRecorrido::General;
    }
    return FormaRecorrido::General;
}

ExpresionFormula literal_de(const ValorCelda& v) {
    switch (v.tipo()) {
        case ValorCelda::Tipo::Numero: return ExpresionFormula::de_numero(v.como_numero() + 0.0);
        case ValorCelda::Tipo::Texto: return ExpresionFormula::de_texto(std::string(v.como_texto()));
        case ValorCelda::Tipo::Booleano: return ExpresionFormula::de_booleano(v.como_booleano());
        case ValorCelda::Tipo::Vacia: break;
    }
    return ExpresionFormula::vacio();
}

void escribir(const ExpresionFormula& e, std::string& s) {
    switch (e.tipo) {
        case Tipo::Numero: s += numero_texto_plano(e.numero); return;
        case Tipo::Texto:
            s += '"';
            for (char c : e.texto) {
                if (c == '"') s += '\\';
                s += c;
            }
            s += '"';
            return;
        case Tipo::Booleano: s += e.booleano ? "VERDADERO" : "FALSO"; return;
        case Tipo::Vacio: s += "VACIA"; return;
        case Tipo::Columna:
            s += '[';
            s += e.texto;
            s += ']';
            return;
        case Tipo::Unaria: {
            s += e.operador_unario == OperadorUnario::Negativo ? "-" : "!";
            const bool parentesis = e.operando().tipo == Tipo::Binaria;
            if (parentesis) s += '(';
            escribir(e.operando(), s);
            if (parentesis) s += ')';
            return;
        }
        case Tipo::Binaria: {
            auto lado = [&s](const ExpresionFormula& h) {
                const bool parentesis = h.tipo == Tipo::Binaria;
                if (parentesis) s += '(';
                escribir(h, s);
                if (parentesis) s += ')';
            };
            lado(e.izquierda());
            s += ' ';
            s += kSimbolos[static_cast<std::size_t>(e.operador_binario)];
            s += ' ';
            lado(e.derecha());
            return;
        }
        case Tipo::Llamada:
            s += e.texto;
            s += '(';
            for (std::size_t i = 0; i < e.hijos.size(); ++i) {
                if (i > 0) s += ", ";
                escribir(e.hijos[i], s);
            }
            s += ')';
            return;
    }
}

Ruta hijo(const Ruta& ruta, SegmentoRuta::Tipo tipo, std::size_t indice = 0) {
    Ruta r = ruta;
    r.push_back({tipo, indice});
    return r;
}

class Depurador {
public:
    Depurador(ExpresionFormula raiz, const TablaDatos& tabla, bool en_fila, std::size_t fila,
              const TablasEnlazadas& enlaces)
        : raiz_(std::move(raiz)), ctx_{tabla, enlaces, en_fila, fila, false, 0, nullptr} {}

    ResultadoFormula depurar_nodo(const Ruta& ruta, std::size_t nivel) {
        const ExpresionFormula& nodo = nodo_en_ruta(raiz_, ruta);
        switch (nodo.tipo) {
            case Tipo::Numero: return ValorCelda::numero(nodo.numero + 0.0);
            case Tipo::Texto: return ValorCelda::texto(nodo.texto);
            case Tipo::Booleano: return ValorCelda::booleano(nodo.booleano);
            case Tipo::Vacio: return ValorCelda::vacia();
            case Tipo::Columna: return columna(ruta, nivel);
            case Tipo::Unaria: return unaria(ruta, nivel);
            case Tipo::Binaria: return binaria(ruta, nivel);
            case Tipo::Llamada: return depurar_llamada(ruta, nivel);
        }
        return ValorCelda::vacia();
    }

    std::vector<PasoDepuracion> tomar_pasos() { return std::move(pasos_); }

private:
    std::string texto_de(const Ruta& ruta) const { return expresion_a_texto(nodo_en_ruta(raiz_, ruta)); }

    ResultadoFormula registrar_paso(const Ruta& ruta, std::size_t nivel, std::string titulo, std::string detalle,
                                    ValorCelda valor) {
        nodo_en_ruta(raiz_, ruta) = literal_de(valor);
        pasos_.push_back({pasos_.size() + 1, nivel, std::move(titulo), std::move(detalle),
                          expresion_a_texto(raiz_), valor});
        return valor;
    }

    ResultadoFormula registrar_paso_error(std::size_t nivel, std::string titulo, std::string detalle,
                                          ErrorFormula error) {
        pasos_.push_back({pasos_.size() + 1, nivel, std::move(titulo), std::move(detalle), expresion_a_texto(raiz_),
                          std::unexpected(error.mensaje())});
        return std::unexpected(std::move(error));
    }

    // A recorded outcome: a value step or an error step with the matching title.
    ResultadoFormula registrar(const Ruta& ruta, std::size_t nivel, ResultadoFormula r, std::string titulo,
                               std::string titulo_error, std::string detalle) {
        if (r) return registrar_paso(ruta, nivel, std::move(titulo), std::move(detalle), std::move(*r));
        return registrar_paso_error(nivel, std::move(titulo_error), std::move(detalle), std::move(r.error()));
    }

    ResultadoFormula columna(const Ruta& ruta, std::size_t nivel) {
        const std::string nombre = nodo_en_ruta(raiz_, ruta).texto;
        std::string detalle = "[" + nombre + "]";
        if (!ctx_.en_fila) {
            return registrar_paso_error(
                nivel, "Error al leer columna [" + nombre + "]", std::move(detalle),
                ErrorFormula::argumentos_invalidos("La referencia '[" + nombre +
                                                   "]' en una métrica global debe ir dentro de una agregación."));
        }
        const auto c = ctx_.tabla.indice_columna(nombre);
        if (!c) {
            return registrar_paso_error(nivel, "Columna [" + nombre + "] no encontrada", std::move(detalle),
                                        ErrorFormula::columna_no_encontrada(nombre));
        }
        return registrar_paso(ruta, nivel,
                              "Leer [" + nombre + "] (fila " + std::to_string(ctx_.fila + 1) + ")", std::move(detalle),
                              ctx_.tabla.celda(ctx_.fila, *c));
    }

    ResultadoFormula unaria(const Ruta& ruta, std::size_t nivel) {
        const std::string antes = texto_de(ruta);
        auto x = depurar_nodo(hijo(ruta, SegmentoRuta::Tipo::Operando), nivel + 1);
        if (!x) return x;
        std::string despues = texto_de(ruta);
        const OperadorUnario op = nodo_en_ruta(raiz_, ruta).operador_unario;
        return registrar(ruta, nivel, aplicar_operador_unario(op, *x), "Operación unaria '" + antes + "'",
                         "Error en operación unaria '" + despues + "'", despues);
    }

    ResultadoFormula binaria(const Ruta& ruta, std::size_t nivel) {
        const OperadorBinario op = nodo_en_ruta(raiz_, ruta).operador_binario;
        auto a = depurar_nodo(hijo(ruta, SegmentoRuta::Tipo::LadoIzquierdo), nivel + 1);
        if (!a) return a;
        if (op == OperadorBinario::Y || op == OperadorBinario::O) {
            const bool es_o = op == OperadorBinario::O;
            const bool izquierda = valor_es_verdadero(*a);
            if (izquierda == es_o) {
                return registrar_paso(ruta, nivel,
                                      es_o ? "Operador O con cortocircuito en verdadero"
                                           : "Operador Y con cortocircuito en falso",
                                      texto_de(ruta), ValorCelda::booleano(es_o));
            }
            auto b = depurar_nodo(hijo(ruta, SegmentoRuta::Tipo::LadoDerecho), nivel + 1);
            if (!b) return b;
            return registrar_paso(ruta, nivel, es_o ? "Evaluar operador lógico O" : "Evaluar operador lógico Y",
                                  texto_de(ruta), ValorCelda::booleano(valor_es_verdadero(*b)));
        }
        auto b = depurar_nodo(hijo(ruta, SegmentoRuta::Tipo::LadoDerecho), nivel + 1);
        if (!b) return b;
        std::string texto = texto_de(ruta);
        return registrar(ruta, nivel, aplicar_operador_binario(*a, op, *b), "Calcular '" + texto + "'",
                         "Error al calcular '" + texto + "'", texto);
    }

    ResultadoFormula argumento(const Ruta& ruta, std::size_t i, std::size_t nivel) {
        return depurar_nodo(hijo(ruta, SegmentoRuta::Tipo::Argumento, i), nivel + 1);
    }

    ResultadoFormula aridad(std::size_t nivel, std::string_view nombre_forma, std::string mensaje,
                            std::string detalle) {
        return registrar_paso_error(nivel, "Argumentos inválidos en " + std::string(nombre_forma), std::move(detalle),
                                    ErrorFormula::argumentos_invalidos(std::move(mensaje)));
    }

    ResultadoFormula depurar_llamada(const Ruta& ruta, std::size_t nivel) {
        const ExpresionFormula& nodo = nodo_en_ruta(raiz_, ruta);
        const std::string nombre = nodo.texto;
        const std::size_t k = nodo.hijos.size();
        const FuncionRegistrada* f = buscar_funcion(nombre);
        const FormaRecorrido forma = forma_de(nodo, f);
        switch (forma) {
            case FormaRecorrido::O:
            case FormaRecorrido::Y: return o_y(ruta, nivel, nombre, k, forma == FormaRecorrido::O);
            case FormaRecorrido::Si: return si(ruta, nivel, *f, k);
            case FormaRecorrido::SiError: return si_error(ruta, nivel, *f, k);
            case FormaRecorrido::Cambiar: return cambiar(ruta, nivel, *f, k);
            case FormaRecorrido::LlamadaBusqueda: return busqueda(ruta, nivel, *f, nombre, k);
            case FormaRecorrido::LlamadaAgregado: return agregado(ruta, nivel, *f, nombre);
            case FormaRecorrido::General: return general(ruta, nivel, f, nombre, k);
        }
        return ValorCelda::vacia();
    }

    ResultadoFormula o_y(const Ruta& ruta, std::size_t nivel, const std::string& nombre, std::size_t k, bool es_o) {
        if (k == 0) {
            return aridad(nivel, es_o ? "O" : "Y",
                          es_o ? "O requiere al menos 1 condición." : "Y requiere al menos 1 condición.",
                          texto_de(ruta));
        }
        for (std::size_t i = 0; i < k; ++i) {
            auto v = argumento(ruta, i, nivel);
            if (!v) return v;
            if (valor_es_verdadero(*v) == es_o) {
                std::string titulo = es_o ? "O(" + nombre + ") cortocircuita en Verdadero en arg "
                                          : "Y(" + nombre + ") cortocircuita en Falso en arg ";
                titulo += std::to_string(i + 1);
                return registrar_paso(ruta, nivel, std::move(titulo), texto_de(ruta), ValorCelda::booleano(es_o));
            }
        }
        return registrar_paso(ruta, nivel,
                              es_o ? "Ninguna condición de O se cumplió" : "Todas las condiciones de Y se cumplieron",
                              texto_de(ruta), ValorCelda::booleano(!es_o));
    }

    ResultadoFormula si(const Ruta& ruta, std::size_t nivel, const FuncionRegistrada& f, std::size_t k) {
        if (!f.aridad_valida(k)) {
            return aridad(nivel, f.nombre(), std::string(f.mensaje_aridad), texto_de(ruta));
        }
        auto c = argumento(ruta, 0, nivel);
        if (!c) return c;
        const bool verdadera = valor_es_verdadero(*c);
        auto v = argumento(ruta, verdadera ? 1 : 2, nivel);
        if (!v) return v;
        return registrar_paso(ruta, nivel, verdadera ? "SI elige rama verdadera" : "SI elige rama falsa",
                              texto_de(ruta), std::move(*v));
    }

    ResultadoFormula si_error(const Ruta& ruta, std::size_t nivel, const FuncionRegistrada& f, std::size_t k) {
        if (!f.aridad_valida(k)) {
            return aridad(nivel, f.nombre(), std::string(f.mensaje_aridad), texto_de(ruta));
        }
        auto v = argumento(ruta, 0, nivel);
        if (v) return registrar_paso(ruta, nivel, "SI_ERROR conserva valor sin errores", texto_de(ruta), std::move(*v));
        const std::string capturado = v.error().mensaje();
        auto respaldo = argumento(ruta, 1, nivel);
        if (!respaldo) return respaldo;
        return registrar_paso(ruta, nivel, "SI_ERROR capturó error (" + capturado + ") -> aplica respaldo",
                              texto_de(ruta), std::move(*respaldo));
    }

    ResultadoFormula cambiar(const Ruta& ruta, std::size_t nivel, const FuncionRegistrada& f, std::size_t k) {
        // The debugger's message is shorter than the evaluator's.
        if (!f.aridad_valida(k)) {
            return aridad(nivel, f.nombre(), "CAMBIAR requiere al menos 3 argumentos.", texto_de(ruta));
        }
        auto valor = argumento(ruta, 0, nivel);
        if (!valor) return valor;
        const std::size_t pares = (k - 1) / 2;
        for (std::size_t p = 1; p <= pares; ++p) {
            auto caso = argumento(ruta, 2 * p - 1, nivel);
            if (!caso) return caso;
            if (valores_iguales(*valor, *caso)) {
                auto r = argumento(ruta, 2 * p, nivel);
                if (!r) return r;
                return registrar_paso(ruta, nivel, "CAMBIAR coincide en caso " + std::to_string(p), texto_de(ruta),
                                      std::move(*r));
            }
        }
        ValorCelda defecto;
        if (k % 2 == 0) {
            auto d = argumento(ruta, k - 1, nivel);
            if (!d) return d;
            defecto = std::move(*d);
        }
        return registrar_paso(ruta, nivel, "CAMBIAR aplica valor por defecto", texto_de(ruta), std::move(defecto));
    }

    // The searched value is shown as a step of its own; INDICE has none.
    ResultadoFormula busqueda(const Ruta& ruta, std::size_t nivel, const FuncionRegistrada& f,
                              const std::string& nombre, std::size_t k) {
        if (k >= 1 && f.busqueda != FuncionBusqueda::Indice) {
            auto v = argumento(ruta, 0, nivel);
            if (!v) return v;
        }
        std::string detalle = texto_de(ruta);
        const std::vector<ExpresionFormula> argumentos = nodo_en_ruta(raiz_, ruta).hijos;
        auto r = evaluar_busqueda(f, nombre, argumentos, ctx_);
        if (!r) r = std::unexpected(ErrorFormula::funcion_desconocida(nombre));
        return registrar(ruta, nivel, std::move(*r), "Cruce/Búsqueda " + nombre + "(...)",
                         "Error en búsqueda " + nombre, std::move(detalle));
    }

    ResultadoFormula agregado(const Ruta& ruta, std::size_t nivel, const FuncionRegistrada& f,
                              const std::string& nombre) {
        std::string detalle = texto_de(ruta);
        auto r = evaluar_agregado_columna(f, nombre, nodo_en_ruta(raiz_, ruta).hijos, ctx_);
        if (!r) return general(ruta, nivel, &f, nombre, nodo_en_ruta(raiz_, ruta).hijos.size());
        return registrar(ruta, nivel, std::move(*r), "Agregación " + nombre + "(...)", "Error en agregación " + nombre,
                         std::move(detalle));
    }

    ResultadoFormula general(const Ruta& ruta, std::size_t nivel, const FuncionRegistrada* f,
                             const std::string& nombre, std::size_t k) {
        std::vector<ValorCelda> valores;
        valores.reserve(k);
        for (std::size_t i = 0; i < k; ++i) {
            auto v = argumento(ruta, i, nivel);
            if (!v) return v;
            valores.push_back(std::move(*v));
        }
        std::string detalle = texto_de(ruta);
        ResultadoFormula r;
        if (f && f->clase == ClaseFuncion::FormaEspecial && f->forma == FormaEspecial::FilaActual) {
            if (k > 0) {
                r = std::unexpected(ErrorFormula::argumentos_invalidos(std::string(f->mensaje_aridad)));
            } else if (!ctx_.en_fila) {
                r = std::unexpected(ErrorFormula::argumentos_invalidos(
                    "FILA() / N solo puede evaluarse en una fila, no como métrica global."));
            } else {
                r = ValorCelda::numero(static_cast<double>(ctx_.fila) + 1.0);
            }
        } else {
            r = aplicar_funcion_incorporada(f, nombre, valores);
        }
        return registrar(ruta, nivel, std::move(r), "Ejecutar " + nombre + "(...)", "Error al ejecutar " + nombre,
                         std::move(detalle));
    }

    ExpresionFormula raiz_;
    ContextoEvaluacion ctx_;
    std::vector<PasoDepuracion> pasos_;
};

}  // namespace

const ExpresionFormula& nodo_en_ruta(const ExpresionFormula& raiz, std::span<const SegmentoRuta> ruta) {
    const ExpresionFormula* nodo = &raiz;
    for (const SegmentoRuta& s : ruta) {
        switch (s.tipo) {
            case SegmentoRuta::Tipo::Operando:
            case SegmentoRuta::Tipo::LadoIzquierdo: nodo = &nodo->hijos[0]; break;
            case SegmentoRuta::Tipo::LadoDerecho: nodo = &nodo->hijos[1]; break;
            case SegmentoRuta::Tipo::Argumento: nodo = &nodo->hijos[s.indice]; break;
        }
    }
    return *nodo;
}

ExpresionFormula& nodo_en_ruta(ExpresionFormula& raiz, std::span<const SegmentoRuta> ruta) {
    return const_cast<ExpresionFormula&>(nodo_en_ruta(static_cast<const ExpresionFormula&>(raiz), ruta));
}

std::string expresion_a_texto(const ExpresionFormula& expresion) {
    std::string s;
    escribir(expresion, s);
    return s;
}

ResultadoDepuracion depurar_formula(std::string_view texto, const TablaDatos& tabla, bool en_fila, std::size_t fila,
                                    const TablasEnlazadas& enlaces) {
    ResultadoDepuracion resultado{ValorCelda::vacia(), std::nullopt, std::string(texto), {}};
    auto arbol = parsear_formula(texto);
    if (!arbol) {
        std::string mensaje = arbol.error().mensaje();
        resultado.pasos.push_back({1, 0, "Error de sintaxis al parsear la fórmula", std::string(texto),
                                   std::string(texto), std::unexpected(mensaje)});
        resultado.resultado = std::unexpected(std::move(mensaje));
        resultado.paso_error = 0;
        return resultado;
    }
    Depurador depurador(std::move(*arbol), tabla, en_fila, fila, enlaces);
    auto valor = depurador.depurar_nodo({}, 0);
    resultado.pasos = depurador.tomar_pasos();
    if (valor) {
        resultado.resultado = std::move(*valor);
        return resultado;
    }
    resultado.resultado = std::unexpected(valor.error().mensaje());
    const auto primero = std::ranges::find_if(resultado.pasos, [](const PasoDepuracion& p) { return !p.resultado; });
    if (primero != resultado.pasos.end()) {
        resultado.paso_error = static_cast<std::size_t>(primero - resultado.pasos.begin());
    }
    return resultado;
}

}  // namespace tabro
