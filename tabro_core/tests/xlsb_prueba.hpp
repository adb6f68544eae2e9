// A small xlsb writer for the tests of the workbook readers: records by the published
// layout, parts of a minimal package, zipped with libzip.
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace prueba {

// Builds the bytes of a small xlsb workbook in memory and zips them to disk. The low-level helpers
// encode integers, text and cells; registro frames such a payload with its type and size, and the
// part builders concatenate framed records in reading order. partes gathers the parts under their
// package paths, and empaquetar writes that map to an archive. Nothing is kept between calls, but
// the parts refer to each other by relationship ids, style positions and string positions, so a
// change in one builder can require a change in another.
struct Xlsb {
    // The size counts payload bytes only, not the header. registro(131, "") gives 83 01 00: two
    // bytes of type, then a zero size.
    static std::string registro(std::uint32_t tipo, const std::string& carga) {
        std::string r;
        entero_variable(r, tipo);
        entero_variable(r, static_cast<std::uint32_t>(carga.size()));
        return r + carga;
    }
    static std::string u8(std::uint8_t v) { return std::string(1, static_cast<char>(v)); }
    // Like u32 and f64, copies the value as it lies in memory, so the little-endian order the
    // format needs comes from the host.
    static std::string u16(std::uint16_t v) { return bytes(&v, 2); }
    static std::string u32(std::uint32_t v) { return bytes(&v, 4); }
    static std::string f64(double v) { return bytes(&v, 8); }
    // One UTF-16 unit per character: the tests stay inside the basic plane.
    static std::string texto(std::u16string_view t) {
        // The prefix counts UTF-16 units, not bytes: u"Datos" stores 5 and takes 4 + 10 bytes.
        std::string r = u32(static_cast<std::uint32_t>(t.size()));
        for (char16_t c : t) r += u16(c);
        return r;
    }
    // Only the start of a cell's payload: the caller appends the value and wraps the whole in
    // registro. `estilo` is a position among the xf records of estilos.
    static std::string celda(std::uint32_t col, std::uint32_t estilo) { return u32(col) + u32(estilo); }
    static std::string fila(std::uint32_t f) { return registro(0, u32(f) + std::string(13, '\0')); }

    static std::string libro(const std::vector<std::u16string>& hojas = {u"Datos", u"Otra"}, bool sistema_1904 = false) {
        std::string r = registro(131, "");
        r += registro(153, u32(sistema_1904 ? 1 : 0) + u32(0) + texto(u""));
        r += registro(143, "");
        for (std::size_t i = 0; i < hojas.size(); ++i) {
            // One character is added to '1', so the ids are digits for up to nine sheets. They
            // must equal the ids relaciones writes.
            std::u16string id = u"rId" + std::u16string(1, static_cast<char16_t>(u'1' + i));
            r += registro(156, u32(0) + u32(static_cast<std::uint32_t>(i + 1)) + texto(id) + texto(hojas[i]));
        }
        return r + registro(144, "") + registro(132, "");
    }

    // `destino_estilos` as the relationship names it: relative to xl/ or absolute.
    static std::string relaciones(std::size_t hojas = 2, std::string_view destino_estilos = "styles.bin") {
        const std::string tipo = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        std::string r = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        for (std::size_t i = 0; i < hojas; ++i)
            r += "<Relationship Id=\"rId" + std::to_string(i + 1) + "\" Type=\"" + tipo + "worksheet\" Target=\"worksheets/sheet" +
                 std::to_string(i + 1) + ".bin\"/>";
        r += "<Relationship Id=\"rIdS\" Type=\"" + tipo + "sharedStrings\" Target=\"sharedStrings.bin\"/>";
        r += "<Relationship Id=\"rIdE\" Type=\"" + tipo + "styles\" Target=\"" + std::string(destino_estilos) + "\"/>";
        return r + "</Relationships>";
    }

    static std::string cadenas(const std::vector<std::u16string>& lista = {u"Cantidad", u"\u00F1and\u00FA"}) {
        const auto n = static_cast<std::uint32_t>(lista.size());
        // A cell refers to a shared string by its position in `lista`, so reordering the list
        // changes what existing cells show.
        std::string r = registro(159, u32(n) + u32(n));
        for (const auto& s : lista) r += registro(19, u8(0) + texto(s));
        return r + registro(160, "");
    }

    // xf 0 general, xf 1 the custom format 164 (`formato_fecha`), xf 2 the builtin date 14.
    static std::string estilos(std::u16string_view formato_fecha = u"yyyy\\-mm\\-dd") {
        std::string r = registro(278, "");
        r += registro(615, u32(1)) + registro(44, u16(164) + texto(formato_fecha)) + registro(616, "");
        const std::string resto(12, '\0');
        // This count must match the xf records that follow, and their order is the numbering cells
        // use.
        r += registro(617, u32(3));
        r += registro(47, u16(0xFFFF) + u16(0) + resto);
        r += registro(47, u16(0) + u16(164) + resto);
        r += registro(47, u16(0) + u16(14) + resto);
        return r + registro(618, "") + registro(279, "");
    }

    static std::string hoja_vacia() { return registro(129, "") + registro(145, "") + registro(146, "") + registro(130, ""); }

    // The package with sheets "Datos" (`hoja1`) and "Otra" (empty) and the parts above.
    static std::map<std::string, std::string> partes(const std::string& hoja1, bool sistema_1904 = false) {
        // `hoja1` must be a whole sheet stream, with the opening and closing records seen in
        // hoja_vacia, not just rows.
        return {
            {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
            {"xl/workbook.bin", libro({u"Datos", u"Otra"}, sistema_1904)},
            {"xl/_rels/workbook.bin.rels", relaciones()},
            {"xl/worksheets/sheet1.bin", hoja1},
            {"xl/worksheets/sheet2.bin", hoja_vacia()},
            {"xl/sharedStrings.bin", cadenas()},
            {"xl/styles.bin", estilos()},
        };
    }

    // Stored, damage to the file reaches the records; deflated, the reader inflates them.
    enum class Zip { Deflado, Almacenado };

    // Returns void because the ASSERT macros need it; a failure leaves this function but not the
    // calling test.
    static void empaquetar(const std::filesystem::path& ruta, const std::map<std::string, std::string>& partes,
                           Zip forma = Zip::Deflado) {
        int error = 0;
        zip_t* z = zip_open(ruta.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(z, nullptr);
        for (const auto& [nombre, datos] : partes) {
            // With a last argument of 0 libzip neither copies nor frees the buffer. It is read in
            // zip_close, so the loop binds by reference to strings that outlive the call.
            zip_source_t* s = zip_source_buffer(z, datos.data(), datos.size(), 0);
            const zip_int64_t i = zip_file_add(z, nombre.c_str(), s, ZIP_FL_OVERWRITE);
            ASSERT_GE(i, 0);
            if (forma == Zip::Almacenado) zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
        }
        ASSERT_EQ(zip_close(z), 0);
    }

private:
    static std::string bytes(const void* p, std::size_t n) { return std::string(static_cast<const char*>(p), n); }
    // Seven bits a byte, low first, the top bit set while more follow.
    static void entero_variable(std::string& r, std::uint32_t v) {
        // The test comes last so that zero still writes one byte. 278 gives 96 02: the low seven
        // bits 0x16 with the top bit set, then 2.
        do {
            auto b = static_cast<std::uint8_t>(v & 0x7F);
            v >>= 7;
            if (v) b |= 0x80;
            r.push_back(static_cast<char>(b));
        } while (v);
    }
};

}  // namespace prueba
