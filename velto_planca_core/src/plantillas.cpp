// The built-in templates as data: one table of fields per template, each row the values that
// differ from a new field, and one record per template with its texts and theme. A builder
// turns a record into a new template.
#include "velto_planca_core/plantillas.hpp"

#include <optional>
#include <span>
#include <string_view>

namespace planca {

// The first string of each preset is the id that plantilla_de compares, letter for letter, with
// the tema of a template record. Renaming an id here without changing the records that use it
// raises no error: those templates simply keep the default look.
const std::array<TemaVisualForm, 6> TEMAS_VISUALES_FORM = {{
    {"velto_lima", "Velto Lima Industrial", "#9CCC65", "#12161C", "#1E2530", "#E6EDF5"},
    {"marketing_creativo", "Marketing Creativo", "#7C6AF0", "#141422", "#1E2034", "#EEF1FF"},
    {"aeroespacial_tecnico", "Aeroespacial Técnico", "#3898EC", "#0F1722", "#182334", "#E6F0FA"},
    {"atencion_claro", "Atención al Cliente Claro", "#1E88E5", "#F2F5F9", "#FFFFFF", "#182230"},
    {"ciberseguridad_cyber", "Ciberseguridad Cyber", "#26C6DA", "#0B1117", "#121D27", "#DCF4F7"},
    {"logistica_contraste", "Logística Alto Contraste", "#E5A93B", "#14161A", "#1E2229", "#F2F4F8"},
}};

namespace {

using T = TipoCampo;
using Opciones = std::span<const std::string_view>;

// What a row sets beyond id, label, column, kind, required and help; the rest keeps the new
// field's value.
struct Ajustes {
    // Defaults are held as text whatever the kind of field: "0.00" for an amount, "true" for a
    // checkbox, "2026-11-21" for a date. Rows fill this struct with designated initialisers, which
    // C++ accepts only in declaration order, so moving a member breaks the rows that name it
    // together with its neighbours.
    std::string_view defecto{};
    // A view of one of the option arrays below. Those arrays have static storage, so the span
    // stays valid for the whole run; a span over a local array would dangle.
    Opciones opciones{};
    // An unset bound differs from a bound of zero: .min_valor = 0 puts a lower limit on the field,
    // while leaving the member out passes an empty optional on to it.
    std::optional<double> min_valor{};
    std::optional<double> max_valor{};
    std::optional<std::uint64_t> min_longitud{};
    std::optional<std::uint64_t> max_longitud{};
    std::string_view prefijo{};
    // Phrased the opposite way to the field's permitir_duplicado, so that a row mentions it only
    // when values must be unique; campo_de negates it.
    bool sin_duplicados = false;
    bool ancho_completo = false;
    std::uint8_t ancho_cols = 1;
    // The scale questions labelled 1-5 rely on this value and don't set it; the NPS question
    // raises it to 10.
    std::uint8_t escala_max = 5;
    std::string_view mascara{};
    bool mayusculas = false;
};

// The first six members are given by position in every row, so inserting or swapping one shifts
// the meaning of all the tables below. The last may be omitted, as in the correo row of the
// survey, and then takes the defaults of Ajustes.
struct FilaCampo {
    // Besides naming the field, the id is a fallback key: visibility conditions find a field by
    // its column or its id, and the CSV import tries the id after the column and the label.
    std::string_view id;
    std::string_view etiqueta;
    // Becomes the header of the records table. sincronizar_columnas only adds columns that it
    // can't find, so after a rename here an existing table gains a new column and keeps its old
    // one, with the old data, beside it.
    std::string_view columna;
    TipoCampo tipo;
    bool obligatorio;
    std::string_view ayuda;
    Ajustes otros{};
};

// Holds only views of literals and static arrays, which lets every record be constexpr; the text
// is read when a builder turns the record into a template.
struct FichaPlantilla {
    // Also the source of the table's file name: ProyectoVplc::desde_plantilla replaces '/', ':'
    // and '\' in it with '_' and appends ".csv".
    std::string_view nombre;
    std::string_view categoria;
    std::string_view descripcion;
    std::string_view tema;   // id of a preset; empty keeps the visual defaults
    std::string_view boton;  // empty keeps the default button text
    std::span<const FilaCampo> campos;
    // Matters only to a direct call of a builder, because plantillas_formulario_integradas lays
    // out every template whatever this flag says.
    bool organizar;  // laid out by its builder
};

// Starts from CampoFormulario::por_defecto() so that properties no row can express, such as the
// visibility condition, have their usual values. Nearly everything in Ajustes is then assigned
// without a test, so for a setting the row omits, the default written in Ajustes wins over the one
// from por_defecto. A new member of Ajustes has no effect until it is copied here.
CampoFormulario campo_de(const FilaCampo& f) {
    CampoFormulario c = CampoFormulario::por_defecto();
    c.id = f.id;
    c.etiqueta = f.etiqueta;
    c.columna_destino = f.columna;
    c.tipo = f.tipo;
    c.obligatorio = f.obligatorio;
    c.ayuda = f.ayuda;
    const Ajustes& a = f.otros;
    c.valor_defecto = a.defecto;
    // Replaces the whole list, so a row without options ends with an empty one, whatever the new
    // field started with.
    c.opciones.assign(a.opciones.begin(), a.opciones.end());
    c.min_valor = a.min_valor;
    c.max_valor = a.max_valor;
    c.min_longitud = a.min_longitud;
    c.max_longitud = a.max_longitud;
    // The one setting copied conditionally: without a prefix in the row, patron_prefijo keeps the
    // value of a new field instead of being set to an empty text.
    if (!a.prefijo.empty()) c.patron_prefijo = std::string(a.prefijo);
    c.permitir_duplicado = !a.sin_duplicados;
    c.ancho_completo = a.ancho_completo;
    c.ancho_cols = a.ancho_cols;
    c.escala_max = a.escala_max;
    c.mascara = a.mascara;
    c.forzar_mayusculas = a.mayusculas;
    return c;
}

// The order of the steps counts: the visual defaults come first, the theme goes over them, and the
// button text is set after the theme so that nothing applied earlier can replace it. The layout
// runs last because it needs the fields in place.
PlantillaFormulario plantilla_de(const FichaPlantilla& f) {
    PlantillaFormulario p;
    p.nombre = f.nombre;
    p.categoria = f.categoria;
    p.descripcion = f.descripcion;
    p.visual = ConfigVisualForm::por_defecto();
    // The preset ids differ from one another, so at most one theme is applied; "atencion_claro",
    // for instance, picks the fourth. With no match the loop changes nothing and the defaults
    // stand.
    for (const TemaVisualForm& t : TEMAS_VISUALES_FORM)
        if (t.id == f.tema) p.visual.aplicar_tema(t);
    if (!f.boton.empty()) p.visual.texto_boton_enviar = f.boton;
    p.campos.reserve(f.campos.size());
    for (const FilaCampo& fila : f.campos) p.campos.push_back(campo_de(fila));
    if (f.organizar) p.auto_organizar();
    return p;
}

// ---- The blank form ----

constexpr FilaCampo kCamposNuevo[] = {
    {"folio", "Folio / ID", "Folio", T::FolioCodigo, true, "", {.defecto = "REG-001", .sin_duplicados = true}},
    {"concepto", "Concepto", "Concepto", T::TextoCorto, true, ""},
    {"importe", "Importe", "Importe", T::Moneda, false, "", {.defecto = "0.00", .min_valor = 0}},
};
// The fields array has to be declared above its record, since the record's span is formed from it
// at compile time; the same holds for each pair below.
constexpr FichaPlantilla kNuevo{"Formulario Nuevo — Vudiv Velto", "Personalizado",
                                "Formulario personalizable listo para definir campos propios.", "", "", kCamposNuevo,
                                false};


// ---- Catalogue templates ----

constexpr std::string_view kDepartamentos[] = {"Compras", "Producción", "Logística", "Finanzas", "Sistemas",
                                               "Dirección General"};
// The limits are repeated in prose in the help texts, so both must change together: cantidad
// accepts 1 to 10000 and its help says so. The default folio "REQ-2026-005" has 12 characters,
// within its 8 to 24, and starts with the required "REQ-". The SKU may repeat between
// requisitions; only the folio is unique.
constexpr FilaCampo kCamposRequisicion[] = {
    {"folio", "Folio de Requisición", "Folio", T::FolioCodigo, true, "Formato sugerido: REQ-YYYY-NNN (sin duplicados).",
     {.defecto = "REQ-2026-005", .min_longitud = 8, .max_longitud = 24, .prefijo = "REQ-", .sin_duplicados = true}},
    {"fecha", "Fecha de Solicitud", "Fecha", T::Fecha, true, "Formato estricto YYYY-MM-DD.", {.defecto = "2026-11-21"}},
    {"solicitante", "Responsable Solicitante", "Solicitante", T::TextoCorto, true,
     "Nombre completo del colaborador de Vudiv Velto.", {.min_longitud = 3, .max_longitud = 80}},
    {"departamento", "Departamento", "Departamento", T::ListaOpciones, true, "Área que absorbe el presupuesto.",
     {.defecto = "Compras", .opciones = kDepartamentos}},
    {"sku", "SKU / Código Artículo", "SKU", T::FolioCodigo, true, "Preserva ceros a la izquierda (ej. 00142).",
     {.min_longitud = 3, .max_longitud = 30}},
    {"cantidad", "Cantidad Solicitada", "Cantidad", T::Numero, true, "Entre 1 y 10,000 unidades.",
     {.defecto = "1", .min_valor = 1, .max_valor = 10000}},
    {"costo_unitario", "Costo Unitario Estimado", "CostoUnitario", T::Moneda, true,
     "Importe en pesos mexicanos antes de IVA.", {.defecto = "0.00", .min_valor = 0.01, .max_valor = 5000000}},
    {"urgente", "Requiere Atención Urgente (< 48h)", "Urgente", T::Casilla, false,
     "Marca si bloquea operación en planta o almacén.", {.defecto = "false"}},
    {"notas", "Justificación / Especificaciones", "Notas", T::TextoLargo, false,
     "Proveedor sugerido, medidas o referencias de cotización.", {.max_longitud = 500, .ancho_completo = true}},
};

// The survey takes its default from the first element, so putting another entry in front changes
// the preselected division too.
constexpr std::string_view kDivisiones[] = {"Industria y Manufactura", "Tecnología y Software", "Logística y Distribución",
                                            "Atención Comercial", "Tienda en Línea"};
// Offered as a multiple choice. The visibility check splits a stored value at ';' and an expected
// value at '|', so an option containing either character could not be matched whole by a
// condition.
constexpr std::string_view kLineasProducto[] = {"Automatización Industrial", "Sensores y Telemetría",
                                                "Servicios en la Nube", "Suite Velto", "Consultoría y Capacitación"};
// The NPS question needs escala_max = 10 for its default "9" to fit; calidad_prod keeps the usual
// maximum of 5, which is also its default. The column names carry no accents, unlike the labels:
// the import compares names ignoring case for ASCII letters only, so "Division" and "División" are
// different headers.
constexpr FilaCampo kCamposEncuesta[] = {
    {"sec_mkt", "Encuesta de Satisfacción y Mercado — Vudiv Velto", "", T::Seccion, false,
     "Tu opinión nos ayuda a mejorar divisiones industriales, tecnología y atención comercial.",
     {.ancho_completo = true, .ancho_cols = 2}},
    {"folio_enc", "Folio de Respuesta", "Folio", T::FolioCodigo, true, "",
     {.defecto = "MKT-2026-001", .prefijo = "MKT-", .sin_duplicados = true}},
    {"empresa", "Empresa o Contacto", "Empresa", T::TextoCorto, true, "", {.min_longitud = 2}},
    {"correo", "Correo Corporativo", "Correo", T::Correo, true, "Ej. compras@empresa.com.mx"},
    {"division", "División / Canal Evaluado", "Division", T::ListaOpciones, true, "",
     {.defecto = kDivisiones[0], .opciones = kDivisiones}},
    {"nps", "¿Qué tan probable es que recomiendes a Vudiv Velto? (NPS 1-10)", "NPS", T::Escala, true,
     "1 = Nada probable  •  10 = Muy probable", {.defecto = "9", .ancho_completo = true, .ancho_cols = 2, .escala_max = 10}},
    {"calidad_prod", "Calidad Técnica Percibida (1-5)", "CalidadTecnica", T::Escala, true, "", {.defecto = "5"}},
    {"autoriza", "Autoriza recibir novedades y fichas técnicas", "AutorizaSeguimiento", T::Casilla, false, "",
     {.defecto = "true"}},
    {"intereses", "Líneas de Producto o Soluciones de Interés", "Intereses", T::SeleccionMultiple, false, "",
     {.opciones = kLineasProducto, .ancho_completo = true, .ancho_cols = 2}},
    {"comentarios", "Comentarios o Recomendaciones Abiertas", "Comentarios", T::TextoLargo, false, "",
     {.ancho_completo = true, .ancho_cols = 2}},
};

constexpr std::string_view kCanales[] = {"Portal Web", "Teléfono", "Correo Electrónico", "Garantía / RMA",
                                         "Ejecutivo de Cuenta"};
// The ticket form repeats "Media" as its default in a separate literal, so rewording that option
// means rewording the default as well.
constexpr std::string_view kPrioridades[] = {"Baja", "Media", "Alta", "Crítica (SLA < 4h)"};
// Mask, default and help describe the same shape and must be edited together: "TCK-2026-0001" has
// a digit wherever "TCK-9999-9999" has a 9. The telephone mask has 3 + 3 + 4 nines, the ten digits
// its help asks for.
constexpr FilaCampo kCamposTickets[] = {
    {"sec_atc", "Mesa de Servicio y Atención al Cliente — Vudiv Velto", "", T::Seccion, false, "",
     {.ancho_completo = true, .ancho_cols = 2}},
    {"ticket", "Folio de Ticket", "Ticket", T::FolioCodigo, true, "Formato estricto TCK-AAAA-NNNN",
     {.defecto = "TCK-2026-0001", .sin_duplicados = true, .mascara = "TCK-9999-9999", .mayusculas = true}},
    {"fecha", "Fecha de Registro", "Fecha", T::Fecha, true, "", {.defecto = "2026-11-23"}},
    {"cliente", "Cliente / Solicitante", "Cliente", T::TextoCorto, true, "", {.min_longitud = 3}},
    {"correo", "Correo de Respuesta", "Correo", T::Correo, true, ""},
    {"telefono", "Teléfono Directo", "Telefono", T::Telefono, false, "10 dígitos con lada", {.mascara = "(999) 999-9999"}},
    {"canal", "Canal de Atención", "Canal", T::ListaOpciones, true, "", {.defecto = "Portal Web", .opciones = kCanales}},
    {"prioridad", "Prioridad / SLA", "Prioridad", T::ListaOpciones, true, "", {.defecto = "Media", .opciones = kPrioridades}},
    {"csat", "Calificación CSAT (1-5)", "CSAT", T::Escala, true, "", {.defecto = "5"}},
    {"resuelto", "Resuelto en primer contacto", "Resuelto", T::Casilla, false, "", {.defecto = "true"}},
    {"detalle", "Descripción del Caso y Solución", "Detalle", T::TextoLargo, false, "",
     {.ancho_completo = true, .ancho_cols = 2}},
};

constexpr std::string_view kPlantas[] = {"CEDIS Matriz CDMX", "Planta Bajío", "Hub Norte Monterrey", "Almacén Aeroespacial"};
// Only the SKU is marked as unique, so lots and locations may repeat across rows. Each default
// follows its mask, as "SKU-000101" does with the six digits of "SKU-999999". The quantity is
// bounded on both sides, from 1 to 500000, while the unit cost has only a lower limit.
constexpr FilaCampo kCamposRecepcion[] = {
    {"sec_log", "Recepción y Ubicación — Logística y Producción", "", T::Seccion, false, "",
     {.ancho_completo = true, .ancho_cols = 2}},
    {"sku", "Código SKU", "SKU", T::FolioCodigo, true, "Formato SKU-999999 con ceros conservados.",
     {.defecto = "SKU-000101", .sin_duplicados = true, .mascara = "SKU-999999", .mayusculas = true}},
    {"lote", "Lote de Producción", "Lote", T::TextoCorto, true, "",
     {.defecto = "LOT-2026-MX-010", .mascara = "LOT-9999-AA-999", .mayusculas = true}},
    {"ubicacion", "Ubicación en Almacén", "Ubicacion", T::TextoCorto, true, "",
     {.defecto = "ALM-A01-01", .mascara = "ALM-A99-99", .mayusculas = true}},
    {"fecha", "Fecha de Ingreso", "FechaIngreso", T::Fecha, true, "", {.defecto = "2026-11-23"}},
    {"planta", "Centro / Planta", "Planta", T::ListaOpciones, true, "", {.defecto = "CEDIS Matriz CDMX", .opciones = kPlantas}},
    {"cantidad", "Cantidad Recibida (Pzas)", "Cantidad", T::Numero, true, "",
     {.defecto = "100", .min_valor = 1, .max_valor = 500000}},
    {"valor", "Costo Unitario", "CostoUnitario", T::Moneda, true, "", {.defecto = "125.00", .min_valor = 0.01}},
    {"cert", "Certificado de Calidad Adjunto", "CertificadoOK", T::Casilla, false, "", {.defecto = "true"}},
    {"notas", "Comentarios de Recepción", "Notas", T::TextoLargo, false, "", {.ancho_completo = true, .ancho_cols = 2}},
};

// The incident form's default is a copy of the first entry's text, not a reference to it, so
// reordering is harmless but rewording must be done in both places.
constexpr std::string_view kVectores[] = {"Auditoría Preventiva",         "Vulnerabilidad Software",
                                          "Acceso No Autorizado",         "Phishing / Ingeniería Social",
                                          "Red Interna / Firewall",       "Integridad de Firmware"};
// The identifier is both masked and unique: "INC-2026-00001" fits "INC-9999-99999", four digits
// and then five. Severity starts at 3, the middle of the 1 to 5 scale.
constexpr FilaCampo kCamposIncidentes[] = {
    {"sec_cyber", "Bitácora de Seguridad y Resiliencia Operativa", "", T::Seccion, false, "",
     {.ancho_completo = true, .ancho_cols = 2}},
    {"inc_id", "ID de Incidente", "IncidenteID", T::FolioCodigo, true, "Máscara INC-AAAA-NNNNN (único).",
     {.defecto = "INC-2026-00001", .sin_duplicados = true, .mascara = "INC-9999-99999", .mayusculas = true}},
    {"fecha", "Fecha de Detección", "Fecha", T::Fecha, true, "", {.defecto = "2026-11-23"}},
    {"categoria", "Vector o Categoría", "Categoria", T::ListaOpciones, true, "",
     {.defecto = "Auditoría Preventiva", .opciones = kVectores}},
    {"severidad", "Severidad / Impacto (1-5)", "Severidad", T::Escala, true, "", {.defecto = "3"}},
    {"activo", "Sistema o Activo Afectado", "SistemaAfectado", T::TextoCorto, true, ""},
    {"responsable", "Correo Analista Responsable", "ResponsableCorreo", T::Correo, true, ""},
    {"contenido", "Contención inmediata aplicada", "Contenido", T::Casilla, false, "", {.defecto = "true"}},
    {"remediacion", "Evidencia Técnica y Plan de Remediación", "Remediacion", T::TextoLargo, false, "",
     {.ancho_completo = true, .ancho_cols = 2}},
};

constexpr std::string_view kAlmacenes[] = {"Matriz CDMX", "Cedis Norte", "Planta Bajío", "Sucursal Occidente"};
// Here the SKU identifies the article and can't repeat, unlike in the purchase requisition. Its
// default "00101" is text, so the leading zeros count towards the minimum length of 3. Stock and
// price accept zero but nothing below it.
constexpr FilaCampo kCamposInventario[] = {
    {"sku", "Código SKU", "SKU", T::FolioCodigo, true, "Identificador único de almacén (preserva ceros).",
     {.defecto = "00101", .min_longitud = 3, .sin_duplicados = true}},
    {"nombre", "Descripción del Producto", "Producto", T::TextoCorto, true, "", {.min_longitud = 3}},
    {"almacen", "Almacén Asignado", "Almacen", T::ListaOpciones, true, "", {.defecto = "Matriz CDMX", .opciones = kAlmacenes}},
    {"existencia", "Existencia Inicial", "Existencia", T::Numero, true, "", {.defecto = "0", .min_valor = 0}},
    {"precio", "Precio de Lista", "PrecioLista", T::Moneda, true, "", {.defecto = "0.00", .min_valor = 0}},
    {"activo", "Artículo Activo en Catálogo", "Activo", T::Casilla, false, "", {.defecto = "true"}},
};

constexpr std::string_view kClasificaciones[] = {"Cliente Corporativo", "Distribuidor", "Proveedor Nacional",
                                                 "Proveedor Importación"};
// The credit limit is optional yet still bounded: it may be left out, but an amount that is given
// has a minimum of 0.
constexpr FilaCampo kCamposSocios[] = {
    {"clave", "Clave de Socio", "Clave", T::FolioCodigo, true, "", {.defecto = "CLI-001", .sin_duplicados = true}},
    {"razon_social", "Razón Social", "RazonSocial", T::TextoCorto, true, "", {.min_longitud = 3}},
    {"tipo_socio", "Clasificación", "Clasificacion", T::ListaOpciones, true, "",
     {.defecto = "Cliente Corporativo", .opciones = kClasificaciones}},
    {"credito", "Límite de Crédito", "LimiteCredito", T::Moneda, false, "", {.defecto = "50000.00", .min_valor = 0}},
    {"fecha_alta", "Fecha de Alta", "FechaAlta", T::Fecha, true, "", {.defecto = "2026-11-21"}},
    {"observaciones", "Condiciones Comerciales", "Observaciones", T::TextoLargo, false, "", {.ancho_completo = true}},
};

constexpr FichaPlantilla kRequisicion{
    "Requisición de Compra — Vudiv Velto", "Compras y Operaciones",
    "Captura estandarizada con folios únicos, catálogo de áreas y validación numérica para compras internas de Vudiv "
    "Velto S.A. de C.V.",
    "", "", kCamposRequisicion, false};
// The theme must spell a preset id exactly, here the second entry of TEMAS_VISUALES_FORM.
constexpr FichaPlantilla kEncuesta{
    "Encuesta de Marketing y NPS — Vudiv Velto", "Marketing y Encuestas",
    "Recopilación de percepción de marca, NPS (1-10), áreas de interés y seguimiento comercial offline o HTML.",
    "marketing_creativo", "Enviar encuesta", kCamposEncuesta, true};
constexpr FichaPlantilla kTickets{
    "Tickets y Satisfacción CSAT — Atención al Cliente", "Atención al Cliente",
    "Captura ordenada de solicitudes, SLA, contacto con máscara telefónica y evaluación CSAT.", "atencion_claro",
    "Registrar ticket", kCamposTickets, true};
constexpr FichaPlantilla kRecepcion{
    "Recepción de Materiales, SKUs y Lotes — Logística", "Logística y Producción",
    "Captura con máscaras estandarizadas para SKU, Lote de Producción y Ubicación de Rack en almacén o planta.",
    "logistica_contraste", "Registrar entrada", kCamposRecepcion, true};
constexpr FichaPlantilla kIncidentes{
    "Incidentes y Vulnerabilidades — Software y Ciberseguridad", "Software y Ciberseguridad",
    "Control interno de eventos de seguridad con máscara INC, severidad (1-5), activo afectado y acciones de "
    "remediación.",
    "ciberseguridad_cyber", "Registrar incidente", kCamposIncidentes, true};
// Shares its theme with the material reception form, so a change to that preset's colours shows in
// both.
constexpr FichaPlantilla kInventario{
    "Alta de Inventario — Almacén Vudiv Velto", "Almacén e Inventarios",
    "Registro maestro de SKUs, ubicaciones y stock mínimo con protección contra duplicados.", "logistica_contraste",
    "Guardar registro", kCamposInventario, false};
constexpr FichaPlantilla kSocios{
    "Directorio de Clientes y Proveedores — Vudiv Velto", "Comercial y Finanzas",
    "Alta controlada de razones sociales, contacto comercial y límite de crédito.", "", "", kCamposSocios, false};

}  // namespace

// Each call of a builder makes a new template from the constant record, so the caller may edit the
// result without affecting later calls.
PlantillaFormulario plantilla_requisicion_compra() { return plantilla_de(kRequisicion); }
PlantillaFormulario plantilla_encuesta_marketing() { return plantilla_de(kEncuesta); }
PlantillaFormulario plantilla_tickets_csat() { return plantilla_de(kTickets); }
PlantillaFormulario plantilla_recepcion_materiales() { return plantilla_de(kRecepcion); }
PlantillaFormulario plantilla_incidentes_seguridad() { return plantilla_de(kIncidentes); }
PlantillaFormulario plantilla_alta_inventario() { return plantilla_de(kInventario); }
PlantillaFormulario plantilla_directorio_socios() { return plantilla_de(kSocios); }
PlantillaFormulario plantilla_formulario_nuevo() { return plantilla_de(kNuevo); }

// The order of the calls is the order of the returned list, with the blank form last. A new
// template needs its record, its builder and a line here to appear in it.
std::vector<PlantillaFormulario> plantillas_formulario_integradas() {
    std::vector<PlantillaFormulario> r;
    // One slot for each of the eight templates added below; a ninth would still fit, at the price
    // of a reallocation.
    r.reserve(8);
    r.push_back(plantilla_requisicion_compra());
    r.push_back(plantilla_encuesta_marketing());
    r.push_back(plantilla_tickets_csat());
    r.push_back(plantilla_recepcion_materiales());
    r.push_back(plantilla_incidentes_seguridad());
    r.push_back(plantilla_alta_inventario());
    r.push_back(plantilla_directorio_socios());
    r.push_back(plantilla_formulario_nuevo());
    // Lays out the templates whose record leaves organizar false as well, so an entry of this list
    // can differ in layout from what its own builder returns. Those with the flag set go through
    // auto_organizar a second time, so that call has to tolerate a form already laid out.
    for (PlantillaFormulario& p : r) p.auto_organizar();
    return r;
}

}  // namespace planca
