#include "engine/cmd/file/commands.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/file/atomic.hpp"
#include "engine/cmd/file/backup.hpp"
#include "engine/cmd/file/census.hpp"
#include "engine/cmd/file/pgp/aliases.hpp"
#include "engine/cmd/file/prompts.hpp"
#include "engine/cmd/file/read_file.hpp"
#include "engine/cmd/file/save_reports.hpp"
#include "engine/cmd/exchange/exchange.hpp"
#include "engine/file_hooks.hpp"
#include "engine/logging.hpp"
#include "engine/session.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine::cmd::file {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "plandrix_engine::cmd::file";
constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

struct Release {
    std::string_view acadver, year;
};
constexpr Release kReleases[] = {{"AC1015", "2000"}, {"AC1018", "2004"}, {"AC1021", "2007"},
                                 {"AC1024", "2010"}, {"AC1027", "2013"}, {"AC1032", "2018"}};

std::mutex settings_mutex;
std::string qnew_template_text;
std::optional<fs::path> settings_folder_path;
std::map<std::uint64_t, bool> binary_marks;

void set_binary_mark(std::uint64_t identity, bool binary) {
    std::lock_guard lock(settings_mutex);
    if (binary) binary_marks[identity] = true;
    else binary_marks.erase(identity);
}

CommandError invalid(std::string_view command, std::string message) {
    return CommandError::invalid_params(std::string(command), std::move(message));
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A release named by year or by its ACADVER text, with an optional R.
std::optional<std::string> parse_release(std::string_view text) {
    if (!text.empty() && (text.front() == 'R' || text.front() == 'r')) text.remove_prefix(1);
    for (const Release& r : kReleases)
        if (text == r.year || text == r.acadver) return std::string(r.acadver);
    return std::nullopt;
}

std::string_view year_of(std::string_view acadver) {
    for (const Release& r : kReleases)
        if (acadver == r.acadver) return r.year;
    return "2018";
}

// The release a save without a chosen one writes: the drawing's own, raised
// from 2000 to 2004 for DWG.
std::string save_version_for_path(const Session& session, std::string_view path) {
    std::string version = "AC1032";
    if (const DocumentEntry* doc = session.current_document()) {
        // Releases before 2004 are all saved as 2000; an unreadable one as 2018.
        const doc::HeaderValue* own = doc->model->header.get("ACADVER");
        const auto* text = own != nullptr ? std::get_if<doc::HeaderValue::Text>(&own->value) : nullptr;
        const dxf::DxfVersion v = text != nullptr ? dxf::version_from_acadver(text->value) : dxf::DxfVersion::Unknown;
        if (v != dxf::DxfVersion::Unknown) version = dxf::version_name(v);
    }
    if (extension_of(path) != "dxf" && version == "AC1015") version = "AC1018";
    return version;
}

std::expected<std::string, CommandError> encode_document_for_path(Session& session, std::string_view command,
                                                                  std::string_view path, const SaveOptions& options) {
    const auto hooks = file_hooks::installed();
    if (!hooks) return std::unexpected(invalid(command, std::string(file_hooks::kNotAvailable)));
    if (options.binary && extension_of(path) != "dxf")
        return std::unexpected(invalid(command, "binary applies to DXF files only"));
    const DocumentEntry* doc = session.current_document();
    if (doc == nullptr) return std::unexpected(CommandError::no_document());
    // Portable fonts go into this file only: a private copy carries the mark
    // to the writer and the open drawing keeps its own fonts.
    doc::Shared<doc::Document> drawing = doc->model;
    if (options.portable_fonts && is_drawing_format(path)) {
        doc::Document copy = *drawing;
        copy.fonts_as_files = true;
        drawing = doc::make_shared_record<doc::Document>(std::move(copy));
    }
    auto bytes = hooks->save(*drawing, path, file_hooks::SaveRequest{options.binary, options.version});
    if (!bytes) return std::unexpected(invalid(command, bytes.error()));
    return std::move(*bytes);
}

// The bool value of a key: absent or null gives false.
std::expected<bool, CommandError> flag(std::string_view command, const nlohmann::json& params, const char* key) {
    const auto it = params.find(key);
    if (it == params.end() || it->is_null()) return false;
    if (!it->is_boolean()) return std::unexpected(invalid(command, fmt::format("`{}` must be true or false", key)));
    return it->get<bool>();
}

std::expected<std::uint64_t, CommandError> write_drawing(const std::string& path, const std::string& bytes) {
    if (auto written = save_document_to_path(path, bytes); !written)
        return std::unexpected(invalid("save", fmt::format("{}: {}", path, written.error().message())));
    return bytes.size();
}

nlohmann::json save_with_reports(Session& session, const std::string& path, nlohmann::json result,
                                 const std::optional<std::string>& created_folder,
                                 const std::optional<std::string>& requested_version = std::nullopt) {
    exchange::report_created_folder(session, result, created_folder);
    // What the written file cannot hold: the entities are the same before
    // and after the write, so the census is taken here.
    const dxf::DxfVersion version =
        dxf::version_from_acadver(requested_version.value_or(save_version_for_path(session, path)));
    const std::string ext = extension_of(path);
    if (ext == "dwg" || ext == "dwt") {
        const DocumentEntry* doc = session.current_document();
        if (doc != nullptr) report_dwg_losses(session, result, dwg_loss_census(*doc->model, version));
    } else if (ext == "dxf" && (version == dxf::DxfVersion::AC1027 || version == dxf::DxfVersion::AC1032)) {
        report_dxf_losses(session, result);
    }
    if (is_drawing_format(path))
        if (const DocumentEntry* doc = session.current_document())
            report_non_portable_fonts(session, doc->identity, *doc->model, result);
    return result;
}

std::optional<std::string> text_param(const nlohmann::json& params, const char* key) {
    if (!params.is_object()) return std::nullopt;
    const auto it = params.find(key);
    if (it == params.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Reads and decodes the bytes and adds the drawing as the current document.
std::expected<std::size_t, CommandError> open_bytes(Session& session, std::span<const std::uint8_t> bytes,
                                                    const std::string& name, std::optional<std::string> path) {
    const auto hooks = file_hooks::installed();
    if (!hooks) return std::unexpected(invalid("open", std::string(file_hooks::kNotAvailable)));
    auto drawing = hooks->open(bytes, name);
    if (!drawing) return std::unexpected(invalid("open", drawing.error()));
    // Only drawing files are saved back in place: an imported picture gets
    // no path, so a later QSAVE can never overwrite it.
    if (path && !is_drawing_format(*path)) path.reset();
    const bool binary = bytes.size() >= kBinarySentinel.size() &&
                        std::equal(kBinarySentinel.begin(), kBinarySentinel.end(), bytes.begin(),
                                   [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    const std::vector<std::string> warnings = drawing->warnings;
    const std::size_t index = session.open_document(std::move(*drawing), title_from_name(name), std::move(path));
    set_binary_mark(session.documents[index].identity, binary);
    for (const std::string& line : warnings) session.history(line);
    return index;
}

bool usable_saved_view(const doc::Document& drawing) { return drawing.header.stored_view().has_value(); }

nlohmann::json open_result(const Session& session, std::size_t index, bool with_entities) {
    nlohmann::json result = nlohmann::json::object();
    result["index"] = index;
    const doc::Document& drawing = *session.documents[index].model;
    if (with_entities) {
        std::uint64_t count = drawing.model.len();
        for (const auto& layout : drawing.layouts) count += layout.entities.len();
        result["entities"] = count;
    }
    result["warnings"] = drawing.warnings;
    result["saved_view"] = usable_saved_view(drawing);
    return result;
}

// A template with nothing drawn in model space opens on its drawing limits
// (the sheet a title-block template prepares), keeping the view's twist.
void show_limits_of_empty_template(DocumentEntry& entry) {
    if (!entry.model->extents(doc::Space::model()).is_empty()) return;
    const auto point = [&](std::string_view name) -> std::optional<doc::Vec3> {
        const doc::HeaderValue* v = entry.model->header.get(name);
        const auto* p = v != nullptr ? std::get_if<doc::HeaderValue::Point>(&v->value) : nullptr;
        if (p == nullptr || !std::isfinite(p->value.x) || !std::isfinite(p->value.y)) return std::nullopt;
        return p->value;
    };
    const auto lo = point("LIMMIN"), hi = point("LIMMAX");
    if (!lo || !hi || !(lo->x < hi->x) || !(lo->y < hi->y)) return;
    View view = effective_view(entry);
    view.centre = {(lo->x + hi->x) / 2, (lo->y + hi->y) / 2};
    view.height = std::max(hi->y - lo->y, 1e-6);
    (void)apply_view(entry, view);
}

}  // namespace

bool is_drawing_format(std::string_view path) {
    const std::string ext = extension_of(path);
    return ext == "dxf" || ext == "dwg" || ext == "dwt";
}

std::string extension_of(std::string_view path) {
    const std::string name = fs::path(std::string(path)).filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return "dxf";
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), lower);
    return ext;
}


std::expected<SaveOptions, CommandError> save_options_from_json(std::string_view command, const nlohmann::json& params) {
    SaveOptions options;
    if (!params.is_object()) return options;
    if (const auto it = params.find("version"); it != params.end() && !it->is_null()) {
        const std::string text = it->is_string()   ? it->get<std::string>()
                                 : it->is_number() ? it->dump()
                                                   : std::string();
        options.version = parse_release(text);
        if (!options.version)
            return std::unexpected(
                invalid(command, fmt::format("unknown version `{}` (use 2000, 2004, 2007, 2010, 2013, 2018)",
                                             doc::text::first_chars(text, 40))));
    }
    auto binary = flag(command, params, "binary");
    if (!binary) return std::unexpected(binary.error());
    options.binary = *binary;
    auto portable = flag(command, params, "portableFonts");
    if (!portable) return std::unexpected(portable.error());
    options.portable_fonts = *portable;
    return options;
}

std::string title_from_name(std::string_view name) {
    const fs::path path{std::string(name)};
    const std::string last = path.filename().string();
    if (last.empty() || last == "..") return doc::text::to_valid_utf8(name);
    return doc::text::to_valid_utf8(last);
}

bool binary_mark(std::uint64_t identity) {
    std::lock_guard lock(settings_mutex);
    return binary_marks.contains(identity);
}

void set_qnew_template(std::string_view path) {
    path = doc::text::trim(path);
    std::lock_guard lock(settings_mutex);
    qnew_template_text = path == "." ? std::string() : std::string(path);
}

std::string qnew_template() {
    std::lock_guard lock(settings_mutex);
    return qnew_template_text;
}

void set_settings_folder(std::optional<fs::path> folder) {
    std::lock_guard lock(settings_mutex);
    settings_folder_path = std::move(folder);
}

std::optional<fs::path> settings_folder() {
    std::lock_guard lock(settings_mutex);
    return settings_folder_path;
}

std::expected<bool, CommandError> back_up_existing(const fs::path& path) {
    const auto failed = [&](std::string_view error) {
        return std::unexpected(invalid(
            "save", fmt::format("{}: the backup copy could not be written ({}); nothing was saved", path.string(), error)));
    };
    if (resolve_output_path(path)) return false;
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return false;
        return failed(std::generic_category().message(errno));
    }
    // Only a regular file has content to keep; opening a pipe would wait for
    // a writer, and the write that follows refuses anything else anyway.
    if (!S_ISREG(st.st_mode)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return false;
        return failed(std::generic_category().message(errno));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    auto ht = read_head_and_tail(fd);
    if (!ht) return failed(ht.error().message());
    const fs::path backup = backup_path(path);
    struct stat backup_st{};
    const bool whole = looks_like_drawing(ht->head) && file_looks_whole(ht->head, ht->tail, ht->size);
    if (!whole && !(ht->size != 0 && ::stat(backup.c_str(), &backup_st) != 0)) {
        named_logger(std::string(kLogTarget))
            ->warn("save: {} doesn't look like a whole drawing; its backup is left as it was", path.string());
        return false;
    }
    auto temp = create_unique_temp_file(backup.has_parent_path() ? backup.parent_path() : fs::path("."));
    if (!temp) return failed(temp.error().message());
    const fs::path temp_path = temp->path();
    const auto fail_copy = [&](int err) {
        ::unlink(temp_path.c_str());
        return failed(std::generic_category().message(err));
    };
    const auto write_all = [&](const char* data, std::size_t size) -> int {
        while (size > 0) {
            const ssize_t n = ::write(temp->fd(), data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return 0;
    };
    if (const int err = write_all(ht->head.data(), ht->head.size())) return fail_copy(err);
    char block[8192];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail_copy(errno);
        }
        if (n == 0) break;
        if (const int err = write_all(block, static_cast<std::size_t>(n))) return fail_copy(err);
    }
    if (auto closed = temp->sync_and_close(); !closed) {
        ::unlink(temp_path.c_str());
        return failed(closed.error().message());
    }
    if (::rename(temp_path.c_str(), backup.c_str()) != 0) return fail_copy(errno);
    return true;
}

std::expected<std::uint64_t, CommandError> save_current_drawing(Session& session, std::string_view command,
                                                                const std::string& path, const SaveOptions& options) {
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
    // The model is taken before encoding: that exact state becomes the saved one.
    const doc::Shared<doc::Document> saved = session.current_document()->model;
    auto bytes = encode_document_for_path(session, command, path, options);
    if (!bytes) return std::unexpected(bytes.error());
    const bool drawing_file = is_drawing_format(path);
    if (drawing_file && backups_enabled.load()) {
        if (auto kept = back_up_existing(path); !kept) return std::unexpected(kept.error());
    }
    auto written = write_drawing(path, *bytes);
    if (!written) return std::unexpected(written.error());
    if (drawing_file) {
        DocumentEntry& doc = *session.current_document();
        doc.saved_model = saved;
        doc.path = path;
        doc.title = title_from_name(path);
        doc.undo.end_group();
        set_binary_mark(doc.identity, options.binary);
        if (options.version && saved->header.get_str("ACADVER", "") != *options.version) {
            doc::Document copy = *saved;
            copy.header.set_str("ACADVER", *options.version);
            doc.model = doc::make_shared_record<doc::Document>(std::move(copy));
            doc.saved_model = doc.model;
        }
    }
    return *written;
}

std::expected<nlohmann::json, CommandError> new_drawing(Session& session, const nlohmann::json& params) {
    const nlohmann::json p = params.is_object() ? params : nlohmann::json::object();
    std::optional<std::string> template_path;
    const auto metric_it = p.find("metric");
    const bool metric_given = metric_it != p.end() && !metric_it->is_null();
    if (const auto it = p.find("template"); it != p.end() && !it->is_null()) {
        if (!it->is_string()) return std::unexpected(invalid("new", "`template` must be a file path"));
        const std::string text = it->get<std::string>();
        if (!text.empty() && text != ".") template_path = text;
    } else if (!metric_given) {
        if (std::string q = qnew_template(); !q.empty()) template_path = std::move(q);
    }
    if (template_path) {
        const auto hooks = file_hooks::installed();
        if (!hooks) return std::unexpected(invalid("new", std::string(file_hooks::kNotAvailable)));
        auto bytes = read_regular_file(*template_path, UINT64_MAX);
        if (!bytes) return std::unexpected(invalid("new", fmt::format("template {}: {}", *template_path, bytes.error())));
        auto drawing = hooks->open(*bytes, *template_path);
        if (!drawing)
            return std::unexpected(invalid("new", fmt::format("template {}: {}", *template_path, drawing.error())));
        ++session.drawing_counter;
        std::string title = fmt::format("Drawing{}", session.drawing_counter);
        const std::size_t index = session.open_document(std::move(*drawing), title, std::nullopt);
        show_limits_of_empty_template(session.documents[index]);
        // A template's pictures (a title block's logo) show as in any opened drawing.
        session.load_images(index);
        return nlohmann::json{{"index", index}, {"template", *template_path}, {"title", title}};
    }
    bool metric = session.settings.measureinit;
    if (metric_given && metric_it->is_boolean()) metric = metric_it->get<bool>();
    const std::size_t index = session.new_document(metric);
    return nlohmann::json{{"index", index}, {"title", session.documents[index].title}};
}

std::expected<nlohmann::json, CommandError> open(Session& session, const nlohmann::json& params) {
    if (auto path = text_param(params, "path")) {
        auto bytes = read_regular_file(*path, kOpenLimit);
        if (!bytes) return std::unexpected(invalid("open", fmt::format("{}: {}", *path, bytes.error())));
        auto index = open_bytes(session, *bytes, *path, *path);
        if (!index) return std::unexpected(index.error());
        session.load_images(*index);
        return open_result(session, *index, true);
    }
    if (auto data = text_param(params, "data")) {
        auto bytes = base64_decode(*data);
        if (!bytes) return std::unexpected(invalid("open", "invalid base64"));
        const std::string name = text_param(params, "name").value_or("Drawing.dxf");
        auto index = open_bytes(session, *bytes, name, std::nullopt);
        if (!index) return std::unexpected(index.error());
        session.load_images(*index);
        return open_result(session, *index, false);
    }
    return std::unexpected(invalid("open", "`path` or `data` (base64) is required"));
}

std::expected<nlohmann::json, CommandError> qsave(Session& session, const nlohmann::json& params) {
    std::string path;
    if (auto given = text_param(params, "path")) {
        path = *given;
    } else {
        const DocumentEntry* doc = session.current_document();
        if (doc == nullptr) return std::unexpected(CommandError::no_document());
        if (!doc->path) return std::unexpected(invalid("qsave", "drawing has no file name yet; use saveas {path}"));
        path = *doc->path;
    }
    SaveOptions options;
    if (const DocumentEntry* doc = session.current_document())
        options.binary = binary_mark(doc->identity) && extension_of(path) == "dxf";
    const auto created = resolved_path_text(path);
    auto bytes = save_current_drawing(session, "save", path, options);
    if (!bytes) return std::unexpected(bytes.error());
    return save_with_reports(session, path, nlohmann::json{{"bytes", *bytes}, {"path", path}}, created);
}

std::expected<nlohmann::json, CommandError> saveas(Session& session, const nlohmann::json& params) {
    auto options = save_options_from_json("saveas", params);
    if (!options) return std::unexpected(options.error());
    const auto path = text_param(params, "path");
    if (!path) return std::unexpected(invalid("saveas", "`path` is required"));
    const auto created = resolved_path_text(*path);
    auto bytes = save_current_drawing(session, "saveas", *path, *options);
    if (!bytes) return std::unexpected(bytes.error());
    nlohmann::json result{{"bytes", *bytes}, {"path", *path}};
    if (is_drawing_format(*path)) {
        const std::string version = options->version.value_or(save_version_for_path(session, *path));
        result["version"] = year_of(version);
        result["binary"] = options->binary;
        result["portableFonts"] = options->portable_fonts;
    }
    return save_with_reports(session, *path, std::move(result), created, options->version);
}

std::expected<nlohmann::json, CommandError> close(Session& session, const nlohmann::json& params) {
    std::size_t index = session.current;
    if (params.is_object()) {
        if (const auto it = params.find("index"); it != params.end() && it->is_number_integer() && it->get<std::int64_t>() >= 0)
            index = static_cast<std::size_t>(it->get<std::int64_t>());
    }
    if (index >= session.documents.size()) return std::unexpected(invalid("close", "no such drawing"));
    session.cancel();
    set_binary_mark(session.documents[index].identity, false);
    forget_fonts_report(session.documents[index].identity);
    session.documents.erase(session.documents.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < session.current) --session.current;
    if (session.current >= session.documents.size()) session.current = session.documents.empty() ? 0 : session.documents.size() - 1;
    ++session.document_list_generation;
    return nlohmann::json(nullptr);
}

std::expected<nlohmann::json, CommandError> closeall(Session& session, const nlohmann::json&) {
    session.cancel();
    for (const DocumentEntry& doc : session.documents) {
        set_binary_mark(doc.identity, false);
        forget_fonts_report(doc.identity);
    }
    session.documents.clear();
    session.current = 0;
    ++session.document_list_generation;
    return nlohmann::json(nullptr);
}

std::expected<nlohmann::json, CommandError> switch_document(Session& session, const nlohmann::json& params) {
    const nlohmann::json* index = params.is_object() && params.contains("index") ? &params["index"] : nullptr;
    if (index == nullptr || !index->is_number_integer() || index->get<std::int64_t>() < 0)
        return std::unexpected(invalid("document.switch", "`index` is required"));
    const auto i = index->get<std::uint64_t>();
    if (i >= session.documents.size()) return std::unexpected(invalid("document.switch", "no such drawing"));
    session.cancel();
    session.current = static_cast<std::size_t>(i);
    ++session.document_list_generation;
    return nlohmann::json(nullptr);
}

std::expected<nlohmann::json, CommandError> document_bytes(Session& session, const nlohmann::json& params) {
    const std::string format = text_param(params, "format").value_or("dxf");
    auto options = save_options_from_json("document.bytes", params);
    if (!options) return std::unexpected(options.error());
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
    auto bytes = encode_document_for_path(session, "document.bytes", "drawing." + format, *options);
    if (!bytes) return std::unexpected(bytes.error());
    return nlohmann::json{{"bytes", bytes->size()}, {"data", base64_encode(*bytes)}};
}

CommandList commands() {
    const auto row = [](std::string accelerator, std::string name, std::string label, std::vector<std::string> menu,
                        std::vector<std::string> aliases, std::string params_doc, CommandGuard guard, CommandRun run) {
        CommandSpec spec;
        if (!accelerator.empty()) spec.accelerator = std::move(accelerator);
        spec.name = std::move(name);
        spec.label = std::move(label);
        spec.menu_path = std::move(menu);
        spec.aliases = std::move(aliases);
        spec.params_doc = std::move(params_doc);
        spec.guard = std::move(guard);
        spec.run = std::move(run);
        return spec;
    };
    CommandList list;
    list.push_back(row("Cmd+N", "new", "New Drawing...", {"File", "New Drawing..."}, {"qnew"},
                       "{metric?: bool (default MEASUREINIT), template?: path to a .dwt/.dxf template (\".\" for none; "
                       "default QNEWTEMPLATE)}",
                       &guard_always, &new_drawing));
    list.push_back(row("Cmd+O", "open", "Open...", {"File", "Open..."}, {},
                       "{path} | {data: base64, name} \u2192 {index, entities?, warnings: what reading left out}",
                       &guard_always, &open));
    list.push_back(row("Cmd+W", "close", "Close", {"File", "Close"}, {}, "{index?}", &require_document, &close));
    list.push_back(row("", "closeall", "Close All", {"File", "Close All"}, {}, "", &guard_always, &closeall));
    list.push_back(row("Cmd+S", "qsave", "Save", {"File", "Save"}, {"save"}, "{path?}", &require_document, &qsave));
    list.push_back(row("Cmd+Shift+S", "saveas", "Save As...", {"File", "Save As..."}, {},
                       "{path, version?: 2000|2004|2007|2010|2013|2018, binary?: bool, portableFonts?: bool (Windows "
                       "fonts for Linux ones, in this file)}",
                       &require_document, &saveas));
    list.push_back(row("", "document.switch", "Switch Drawing", {}, {}, "{index}", &guard_always, &switch_document));
    list.push_back(row("", "document.bytes", "Drawing as bytes", {}, {},
                       "{format?: dxf, version?: 2000\u20262018, binary?: bool, portableFonts?: bool} \u2192 {data: base64}",
                       &require_document, &document_bytes));
    CommandSpec script_row = row("", "script", "Run Script...", {"Tools", "Run Script..."}, {"scr"},
                                 "{path: script (.scr) file} | {data: base64} \u2192 {lines}", &require_document, &script);
    script_row.factory = &script_prompt_factory;
    list.push_back(std::move(script_row));
    CommandSpec reinit_row;
    reinit_row.name = "reinit";
    reinit_row.label = "Reinitialize";
    reinit_row.params_doc = "{file? | text?} (default: the alias file loaded last)";
    reinit_row.guard = &guard_always;
    reinit_row.run = &aliases::reinit;
    list.push_back(std::move(reinit_row));
    CommandSpec aliasedit_row;
    aliasedit_row.name = "aliasedit";
    aliasedit_row.label = "Command Aliases";
    aliasedit_row.menu_path = {"Tools", "Customize", "Edit Command Aliases (PGP)..."};
    aliasedit_row.params_doc =
        "{file?: path to a .pgp alias file | text?: its contents, set?: {alias: command}, remove?: [alias], clear?: "
        "bool} \u2192 {aliases, file, loaded, warnings}";
    aliasedit_row.guard = &guard_always;
    aliasedit_row.run = &aliases::aliasedit;
    list.push_back(std::move(aliasedit_row));
    return list;
}

}  // namespace plandrix::engine::cmd::file
