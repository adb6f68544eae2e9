// Fuzz target: the form document (.vplc). A document that opens must write a text that opens
// again to the same text, and its template's compact text must read as the same template; a
// document that does not open must say why, with the fault's position. Then the form's rules
// run over its own records: the column synchronisation, the audit (every failing row with its
// errors), the calculated fields, the masks and the next folio of every field.
#include "comun.hpp"

#include "velto_planca_core/mascaras.hpp"
#include "velto_planca_core/modelo.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    auto d = planca::ProyectoVplc::desde_json(texto);
    if (!d) {
        const std::string mensaje = d.error().texto();
        if (d.error().mensaje.empty()) velto_fuzz::fallo("a form that does not open gives no reason");
        velto_fuzz::detalle(mensaje);
        return 0;
    }
    const std::string escrito = d->a_json();
    auto releido = planca::ProyectoVplc::desde_json(escrito);
    if (!releido) velto_fuzz::fallo("a written form does not open: " + releido.error().texto());
    if (releido->a_json() != escrito) velto_fuzz::fallo("a form writes two texts");
    const std::string compacto = d->plantilla.a_json_compacto();
    auto envuelto = planca::ProyectoVplc::desde_json(R"({"version": 1, "plantilla": )" + compacto +
                                                     R"(, "registros": {"nombre_archivo": "", "encabezados": [], "filas": []}})");
    if (!envuelto) velto_fuzz::fallo("a compact template does not read: " + envuelto.error().texto());
    if (envuelto->plantilla.a_json_compacto() != compacto) velto_fuzz::fallo("a compact template changes");

    planca::ProyectoVplc& doc = *d;
    doc.sincronizar_columnas();
    if (doc.registros.tipos_columnas.size() != doc.registros.encabezados.size())
        velto_fuzz::fallo("synchronised columns without one type each");
    for (const auto& [fila, resultado] : doc.auditar_registros(doc.registros)) {
        if (fila >= doc.registros.filas.size() || resultado.valido || resultado.errores.empty())
            velto_fuzz::fallo("an audit row that does not fail");
    }
    planca::Registro registro = doc.registro_por_defecto();
    doc.calcular_formulas(registro);
    if (registro.size() != doc.plantilla.campos.size()) velto_fuzz::fallo("a calculation changes the record's length");
    for (std::size_t i = 0; i < doc.plantilla.campos.size(); ++i) {
        const planca::CampoFormulario& c = doc.plantilla.campos[i];
        (void)doc.siguiente_folio(i, doc.registros);
        if (planca::validar_mascara(planca::ejemplo_mascara(c.mascara), c.mascara) && !c.mascara.empty() &&
            planca::analizar_mascara(c.mascara).front().tipo != planca::TokenMascara::Tipo::Fijo)
            velto_fuzz::fallo("a mask's example does not fit it");
        (void)planca::ajustar_a_mascara(c.valor_defecto, c.mascara, c.forzar_mayusculas);
    }
    if (doc.registros.filas.size() < 1000) {
        const auto guardado = doc.guardar_registro(registro, doc.registros, false, 0);
        if (guardado && *guardado != doc.registros.filas.size() - 1) velto_fuzz::fallo("a saved record is not the last row");
    }
    velto_fuzz::detalle(std::to_string(d->plantilla.campos.size()) + " fields, " +
                        std::to_string(d->registros.filas.size()) + " rows");
    return 0;
}
