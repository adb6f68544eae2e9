// Scheduling through the user's crontab: names, the line's time fields and its quoting, the
// table kept line by line (with a fake crontab), and, where allowed, the real crontab.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "archivos_prueba.hpp"
#include "crontab_falso.hpp"
#include "velto_rivel_core/programador.hpp"

namespace rivel {
namespace {

namespace fs = std::filesystem;

// Starts from the defaults of a new task and sets only the id, frequency and hour, so a test that
// needs a weekday or a day of the month must set it afterwards.
TareaProgramadaRivel tarea(FrecuenciaTarea f, std::string hora, std::string id = "t1") {
    TareaProgramadaRivel t = TareaProgramadaRivel::nueva();
    t.id = std::move(id);
    t.frecuencia = f;
    t.hora_hhmm = std::move(hora);
    return t;
}

// With no variables given, the line goes straight from the time fields to the quoted program, as
// the exact table text further down shows.
const EntornoCron kSinEntorno{};

// The time fields of the task's line, or its refusal.
std::string tiempo_de(const TareaProgramadaRivel& t) {
    // A refusal comes back as the same kind of string as the time fields, so one table of cases
    // can expect either.
    auto r = argumentos_crear_tarea(t, "/opt/velto/velto_rivel", kSinEntorno);
    if (!r) return r.error();
    std::size_t fin = 0;
    // Each turn moves past one more space, so after five turns the position is the start of the
    // command. For "05 08 * * * '/opt..." it goes 3, 6, 8, 10, 12, and cutting at 11 leaves "05 08
    // * * *". This counts on single spaces between the fields.
    for (int campos = 0; campos < 5; ++campos) fin = r->find(' ', fin) + 1;
    return r->substr(0, fin - 1);
}

TEST(Programador, Nombres) {
    // Replacement works by character, not by byte: ñ takes two bytes in UTF-8 but becomes a single
    // underscore. The hyphen is kept.
    EXPECT_EQ(normalizar_identificador("ñu-1 x"), "_u-1_x");
    EXPECT_EQ(normalizar_identificador(""), "");
    EXPECT_EQ(nombre_tarea_windows("Cierre diario [ventas]"), "VudivVelto\\VeltoRivel_Cierre_diario__ventas_");
    // An id of nothing but blanks, the no-break space included, gets a fixed fallback name.
    EXPECT_EQ(nombre_tarea_windows(" \u00a0 "), "VudivVelto\\VeltoRivel_velto_tarea");
    // The readable name loses information, since different characters become the same underscore.
    // The hex form must therefore bring back every byte of the id, including quotes, percent
    // signs, line feeds and the empty id.
    for (std::string_view id : {"", "a b", "\"'%$\n\t\\", "ñandú"}) {
        EXPECT_EQ(decodificar_id_hex(codificar_id_hex(id)), std::string(id));
    }
    // An odd number of digits cannot form whole bytes, and z is not a hex digit; both are refused.
    EXPECT_FALSE(decodificar_id_hex("abc"));
    EXPECT_FALSE(decodificar_id_hex("zz"));
}

TEST(Programador, CamposDeTiempo) {
    using F = FrecuenciaTarea;
    struct Caso {
        TareaProgramadaRivel t;
        std::string_view esperado;
    };
    // Takes the task by value, applies one change and returns it, so a row of the table can set an
    // extra field in place.
    auto con = [](TareaProgramadaRivel t, auto cambio) {
        cambio(t);
        return t;
    };
    // Manual is refused before its hour is looked at, so "basura" raises no hour error. The hour
    // must have exactly two parts; outer blanks and a plus sign pass, but a blank inside does not.
    // 24:00 gets the range message, while 300:00 gets the one for unreadable numbers. An hourly
    // task uses only the minute. Unknown weekdays become MON, and the day of the month is held
    // between 1 and 28, days that exist in every month.
    const std::vector<Caso> casos{
        {tarea(F::Manual, "basura"), "La frecuencia 'Solo manual' no se registra en cron."},
        {tarea(F::Diaria, "8:5"), "05 08 * * *"},
        {tarea(F::Diaria, " 07:45 "), "45 07 * * *"},
        {tarea(F::Diaria, "+7:30"), "30 07 * * *"},
        {tarea(F::CadaHora, "10:15"), "15 * * * *"},
        {tarea(F::Diaria, "0830"), "La hora debe tener formato HH:MM (24 horas, ej. 08:30)."},
        {tarea(F::Diaria, "08:30:00"), "La hora debe tener formato HH:MM (24 horas, ej. 08:30)."},
        {tarea(F::Diaria, ""), "La hora debe tener formato HH:MM (24 horas, ej. 08:30)."},
        {tarea(F::Diaria, "08:xx"), "Hora inválida; usa dígitos HH:MM."},
        {tarea(F::Diaria, "08: 30"), "Hora inválida; usa dígitos HH:MM."},
        {tarea(F::Diaria, "300:00"), "Hora inválida; usa dígitos HH:MM."},
        {tarea(F::Diaria, "24:00"), "La hora debe estar entre 00:00 y 23:59."},
        {tarea(F::Diaria, "12:60"), "La hora debe estar entre 00:00 y 23:59."},
        {con(tarea(F::Semanal, "9:00"), [](auto& t) { t.dia_semana = " fri "; }), "00 09 * * FRI"},
        {con(tarea(F::Semanal, "9:00"), [](auto& t) { t.dia_semana = "Viernes"; }), "00 09 * * MON"},
        {con(tarea(F::Semanal, "9:00"), [](auto& t) { t.dia_semana = ""; }), "00 09 * * MON"},
        {con(tarea(F::Mensual, "23:59"), [](auto& t) { t.dia_mes = 0; }), "59 23 1 * *"},
        {con(tarea(F::Mensual, "0:0"), [](auto& t) { t.dia_mes = 31; }), "00 00 28 * *"},
    };
    for (const Caso& c : casos) EXPECT_EQ(tiempo_de(c.t), c.esperado) << c.t.hora_hhmm;
}

// The command cron gives to sh for a crontab line: after the five time fields, "\%" becomes
// "%" and the first bare "%" ends the command.
std::string orden_de_linea(std::string_view linea) {
    std::size_t pos = 0;
    // Skips five fields and any run of spaces after each, leaving the position on the first
    // character of the command.
    for (int campos = 0; campos < 5; ++campos) {
        pos = linea.find(' ', pos);
        while (pos < linea.size() && linea[pos] == ' ') ++pos;
    }
    std::string orden;
    for (std::size_t i = pos; i < linea.size(); ++i) {
        // Only a backslash directly before a percent sign is consumed. Any other backslash, even
        // one at the very end, is copied because it belongs to the shell.
        if (linea[i] == '\\' && i + 1 < linea.size() && linea[i + 1] == '%') {
            orden += '%';
            ++i;
        } else if (linea[i] == '%') {
            break;
        } else {
            orden += linea[i];
        }
    }
    return orden;
}

// A stand-in for the program, in a folder whose name needs quoting, that writes its
// arguments and the configuration variables it sees, one a line.
fs::path programa_espia(const prueba::CarpetaPrueba& carpeta) {
    // The spaces, single quotes and $HOME would be changed by the shell if left unquoted, and the
    // percent sign would end the command in cron.
    const fs::path dir = carpeta / "carpeta 'rara' %d $HOME";
    fs::create_directories(dir);
    const fs::path ruta = dir / "velto_rivel";
    // The script writes beside itself by way of $0, so the result does not depend on the working
    // directory. The two variables are appended after the arguments, and an unset one still prints
    // an empty line. The temporary stream closes at the end of this statement, so the file is
    // complete before it is run.
    std::ofstream(ruta) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n"
                           "printf '%s\\n' \"$APPDATA\" \"$XDG_CONFIG_HOME\" >> \"$(dirname \"$0\")/args.txt\"\n";
    // Without the execute permission the shell could not start the script by its path.
    fs::permissions(ruta, fs::perms::owner_all);
    return ruta;
}

// A file that cannot be opened gives an empty list, which the callers catch by checking the number
// of lines before indexing.
std::vector<std::string> lineas_de(const fs::path& ruta) {
    std::ifstream f(ruta);
    std::vector<std::string> r;
    for (std::string l; std::getline(f, l);) r.push_back(l);
    return r;
}

TEST(Programador, LaLineaLlevaElIdEnteroYElEntorno) {
    prueba::CarpetaPrueba carpeta;
    const fs::path programa = programa_espia(carpeta);
    // One variable holds a percent sign, a space and quotes; the other is absent.
    const EntornoCron entorno{"/datos/app%data 'x'", std::nullopt};
    for (std::string_view id : {"simple", "con \"comillas\" y 'apóstrofos'", "100% $HOME `ls`", "dos\nlíneas"}) {
        TareaProgramadaRivel t = tarea(FrecuenciaTarea::Diaria, "08:30", std::string(id));
        auto linea = argumentos_crear_tarea(t, programa, entorno);
        ASSERT_TRUE(linea) << linea.error();
        // A crontab entry is one line, so an id with a line feed must not put it there as it is.
        EXPECT_EQ(linea->find('\n'), std::string::npos);
        EXPECT_TRUE(linea->ends_with(" # " + nombre_tarea_windows(id)));
        const std::string orden = orden_de_linea(*linea);
        // The command is wrapped in single quotes for the shell that std::system starts, which
        // hands it unchanged to the inner sh. That inner shell then reads it just as the one
        // started by cron would.
        ASSERT_EQ(std::system(("/bin/sh -c " + std::string("'") + [&] {
                                   std::string s;
                                   // A single quote cannot appear inside single quotes, so each
                                   // one closes the quoting, adds an escaped quote and opens it
                                   // again: a'b becomes a'\''b.
                                   for (char c : orden) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
                                   return s;
                               }() + "'")
                                  .c_str()),
                  0)
            << orden;
        const auto args = lineas_de(programa.parent_path() / "args.txt");
        // Two arguments and two variables make four lines. An id split by its blanks or carrying a
        // raw line feed would change the count.
        ASSERT_EQ(args.size(), 4U) << orden;
        EXPECT_EQ(args[0], "--ejecutar-tarea-hex");
        EXPECT_EQ(decodificar_id_hex(args[1]), std::string(id));
        EXPECT_EQ(args[2], "/datos/app%data 'x'");
        EXPECT_EQ(args[3], "");
    }
    // The program path appears in the line as text, so a line feed in it cannot be carried and the
    // task is refused.
    EXPECT_FALSE(argumentos_crear_tarea(tarea(FrecuenciaTarea::Diaria, "08:30"), "/a\nb", entorno));
}

TEST(Programador, TablaConCrontabFalso) {
    CrontabFalso falso;
    // Passing this runner to each call sends the commands to the fake table instead of the user's
    // crontab.
    const auto e = falso.ejecutor();
    const TareaProgramadaRivel t = tarea(FrecuenciaTarea::Diaria, "08:30", "Cierre diario");
    // A task that is not registered is a normal answer, not an error.
    EXPECT_EQ(consultar_tarea_en_windows(t.id, e), "No registrada aún en cron (crontab).");

    auto r = registrar_tarea_en_windows(t, "/opt/velto_rivel", kSinEntorno, e);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, "Tarea 'VudivVelto\\VeltoRivel_Cierre_diario' registrada en cron (crontab).");
    ASSERT_TRUE(falso.tabla);
    EXPECT_EQ(*falso.tabla,
              "30 08 * * * '/opt/velto_rivel' --ejecutar-tarea-hex 4369657272652064696172696f # "
              "VudivVelto\\VeltoRivel_Cierre_diario\n");

    // Another user's line stays; registering again replaces this task's line.
    falso.tabla = "# mi copia\n0 1 * * * /usr/bin/backup\n" + *falso.tabla;
    // The id stays the same and only the hour changes, so the second registration must find the
    // existing line by its id.
    TareaProgramadaRivel otra_hora = t;
    otra_hora.hora_hhmm = "09:15";
    ASSERT_TRUE(registrar_tarea_en_windows(otra_hora, "/opt/velto_rivel", kSinEntorno, e));
    EXPECT_EQ(*falso.tabla, "# mi copia\n0 1 * * * /usr/bin/backup\n" +
                                *argumentos_crear_tarea(otra_hora, "/opt/velto_rivel", kSinEntorno) + "\n");
    EXPECT_EQ(consultar_tarea_en_windows(t.id, e), *argumentos_crear_tarea(otra_hora, "/opt/velto_rivel", kSinEntorno));

    // A new id rewrites the line; deleting removes it and only it.
    TareaProgramadaRivel renombrada = otra_hora;
    renombrada.id = "cierre-2";
    // The old id is passed separately because the changed task only knows its new one; without it
    // the old line could not be found and would stay.
    ASSERT_TRUE(renombrar_tarea_en_cron(t.id, renombrada, "/opt/velto_rivel", kSinEntorno, e));
    EXPECT_EQ(consultar_tarea_en_windows(t.id, e), "No registrada aún en cron (crontab).");
    EXPECT_NE(consultar_tarea_en_windows("cierre-2", e), "No registrada aún en cron (crontab).");
    auto borrada = eliminar_tarea_de_windows("cierre-2", e);
    ASSERT_TRUE(borrada);
    EXPECT_EQ(*borrada, "Tarea 'VudivVelto\\VeltoRivel_cierre-2' eliminada de cron.");
    EXPECT_EQ(*falso.tabla, "# mi copia\n0 1 * * * /usr/bin/backup\n");
    // Deleting a task that is no longer in the table is an error, not a silent success.
    EXPECT_FALSE(eliminar_tarea_de_windows("cierre-2", e));

    EXPECT_EQ(registrar_tarea_en_windows(tarea(FrecuenciaTarea::Manual, "x"), "/p", kSinEntorno, e).error(),
              "La frecuencia 'Solo manual' no se registra en cron.");
    // A table read only in part is never written back.
    falso.truncada = true;
    const std::string antes = *falso.tabla;
    EXPECT_FALSE(registrar_tarea_en_windows(t, "/p", kSinEntorno, e));
    EXPECT_FALSE(eliminar_tarea_de_windows("otra", e));
    EXPECT_EQ(*falso.tabla, antes);
    // The partial read has to be switched off first, because it stops the registration before
    // anything is written and the write error would not be reached.
    falso.truncada = false;
    falso.codigo_escritura = 1;
    EXPECT_EQ(registrar_tarea_en_windows(t, "/p", kSinEntorno, e).error(),
              "crontab devolvió error: errors in crontab file, can't install.");
    // The write code is still 1 here, but a program that does not start has no exit code, so the
    // start failure is what gets reported.
    falso.falla_al_iniciar = true;
    EXPECT_EQ(registrar_tarea_en_windows(t, "/p", kSinEntorno, e).error(),
              "No se pudo ejecutar crontab: No such file or directory");
    // Without a readable table the query must fail; answering "not registered" would be a guess.
    EXPECT_FALSE(consultar_tarea_en_windows(t.id, e));
}

// The user's real table, put back as it was at the end.
TEST(Programador, CrontabReal) {
    if (!std::getenv("CI") && !std::getenv("VELTO_PRUEBA_CRONTAB")) {
        GTEST_SKIP() << "cambia el crontab del usuario: solo en CI o con VELTO_PRUEBA_CRONTAB=1";
    }
    const auto ruta = velto::buscar_programa("crontab");
    if (!ruta) GTEST_SKIP() << "crontab no está instalado";
    const auto antes = velto::ejecutar_proceso({"crontab", {"-l"}, std::nullopt});
    ASSERT_TRUE(antes);
    // A nonzero code from "crontab -l" is taken as the user having no table, and this decides how
    // it is restored.
    const bool tenia = antes->codigo == 0;
    // The destructor does the restoring because a failed ASSERT returns from the test at once, and
    // code at the end would be skipped. A user without a table gets it removed again rather than
    // replaced by an empty one.
    struct Restaurar {
        bool tenia;
        std::string tabla;
        ~Restaurar() {
            if (tenia) {
                (void)velto::ejecutar_proceso({"crontab", {"-"}, tabla});
            } else {
                (void)velto::ejecutar_proceso({"crontab", {"-r"}, std::nullopt});
            }
        }
    } restaurar{tenia, antes->salida};

    prueba::CarpetaPrueba carpeta;
    const fs::path programa = programa_espia(carpeta);
    const TareaProgramadaRivel t = tarea(FrecuenciaTarea::Semanal, "6:07", "prueba \"velto\" 100% 'real'");
    const EntornoCron entorno{"/tmp/app%data", "/tmp/xdg 'conf'"};
    ASSERT_TRUE(registrar_tarea_en_windows(t, programa, entorno));
    const auto consulta = consultar_tarea_en_windows(t.id);
    ASSERT_TRUE(consulta);
    // The task sets no weekday, so MON comes from the defaults, and 6:07 is padded to two digits
    // in each field.
    ASSERT_TRUE(consulta->starts_with("07 06 * * MON ")) << *consulta;
    const auto tabla = velto::ejecutar_proceso({"crontab", {"-l"}, std::nullopt});
    ASSERT_TRUE(tabla);
    EXPECT_NE(tabla->salida.find(*consulta), std::string::npos);
    if (tenia) {
        // The start of the earlier table must survive the registration. Taking at most 40
        // characters also works for a shorter table.
        EXPECT_NE(tabla->salida.find(antes->salida.substr(0, 40)), std::string::npos);
    }
    // The line's command, as cron hands it to sh.
    const std::string orden = orden_de_linea(*consulta);
    // The command goes as a single argument, so it needs none of the extra quoting used with
    // std::system.
    const auto corrida = velto::ejecutar_proceso({"/bin/sh", {"-c", orden}, std::nullopt});
    ASSERT_TRUE(corrida);
    EXPECT_EQ(corrida->codigo, 0) << corrida->errores;
    const auto args = lineas_de(programa.parent_path() / "args.txt");
    ASSERT_EQ(args.size(), 4U);
    EXPECT_EQ(decodificar_id_hex(args[1]), t.id);
    EXPECT_EQ(args[2], "/tmp/app%data");
    EXPECT_EQ(args[3], "/tmp/xdg 'conf'");
    ASSERT_TRUE(eliminar_tarea_de_windows(t.id));
    EXPECT_EQ(consultar_tarea_en_windows(t.id), "No registrada aún en cron (crontab).");
}

}  // namespace
}  // namespace rivel
