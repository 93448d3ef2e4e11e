// The autosave driver: which open drawings need a recovery copy, and the
// short-lived writer threads that write them.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>

#include <pthread.h>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/autosave.hpp"
#include "engine/logging.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::autosave {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "plandrix_engine::autosave::native";
constexpr std::string_view kStopped = "the autosave writer stopped unexpectedly";

std::atomic<std::uint32_t> interval_minutes{10};

std::shared_ptr<spdlog::logger> log() { return named_logger(std::string(kLogTarget)); }

bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

std::vector<PlannedDocument> documents_of(const Session& session) {
    std::vector<PlannedDocument> out;
    out.reserve(session.documents.size());
    for (const DocumentEntry& d : session.documents) out.push_back({d.identity, d.title, d.model, d.saved_model});
    return out;
}

bool same_state(const std::weak_ptr<const doc::Document>& written, const doc::Shared<doc::Document>& current) {
    // A cleared reference matches nothing.
    const auto held = written.lock();
    return held && held == current;
}

void writer_stopped(Autosave& state, Autosave::Writer& writer) {
    state.in_flight.erase(writer.uid);
    std::expected<void, std::string> result;
    try {
        result = writer.result.get();
    } catch (...) {
        result = std::unexpected(std::string(kStopped));
    }
    if (result) state.failures.erase(writer.uid);
    else record_failure(state, writer.uid, result.error());
}

void join_all(Autosave& state) {
    std::vector<Autosave::Writer> writers = std::move(state.writers);
    state.writers.clear();
    for (Autosave::Writer& w : writers) writer_stopped(state, w);
}

bool any_copy_written(const Autosave& state) {
    return !state.kept.empty() || std::any_of(state.tracked.begin(), state.tracked.end(),
                       [](const auto& t) { return t.second.recovery_path.has_value(); });
}

void heartbeat(Autosave& state, bool force) {
    const std::string dir = folder();
    // A program holds a lock file only once it has written a copy.
    if (dir.empty() || !any_copy_written(state)) return;
    state.locks.heartbeat(dir, state.now(), force);
}

std::size_t flush_jobs(Autosave& state, const Session& session, std::vector<std::uint64_t>* written) {
    std::vector<AutosaveJob> jobs =
        plan_jobs(state, documents_of(session), state.now(), std::max<std::uint32_t>(interval(), 1), folder(), true);
    std::size_t count = 0;
    for (const AutosaveJob& job : jobs) {
        if (const auto* w = std::get_if<AutosaveJob::Write>(&job.value)) {
            ++count;
            if (written) written->push_back(w->uid);
        }
    }
    spawn_writer(state, std::move(jobs));
    heartbeat(state, true);
    return count;
}

}  // namespace

std::uint32_t interval() { return interval_minutes.load(); }

void set_interval(std::uint32_t minutes) { interval_minutes = std::min<std::uint32_t>(minutes, 600); }

Autosave::Autosave(std::string session_id) : locks(std::move(session_id)), start(std::chrono::steady_clock::now()) {}

Autosave::~Autosave() {
    // Never leave a writer thread running behind the state it reports to.
    for (Writer& w : writers)
        if (w.result.valid()) w.result.wait();
}

double Autosave::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<AutosaveJob> plan_jobs(Autosave& state, const std::vector<PlannedDocument>& documents, double now,
                                   std::uint32_t interval_minutes_, const std::string& dir, bool force) {
    std::vector<AutosaveJob> jobs;
    for (auto it = state.tracked.begin(); it != state.tracked.end();) {
        const bool open = std::any_of(documents.begin(), documents.end(),
                                      [&](const PlannedDocument& d) { return d.uid == it->first; });
        if (open || state.in_flight.contains(it->first)) {
            ++it;
            continue;
        }
        TrackedEntry& closed = it->second;
        const bool can_write = interval_minutes_ != 0 && !blank(dir);
        if (closed.unsaved && (closed.recovery_path || can_write)) {
            // Closed with unsaved changes (a typed CLOSE drops them without a
            // question): the copy stays, brought up to the last state seen,
            // until the user discards the changes.
            if (!closed.recovery_path)
                closed.recovery_path =
                    (fs::path(dir) / recovery_file_name(closed.name, state.session_id(), it->first)).string();
            if (can_write && !same_state(closed.last_written, closed.unsaved))
                jobs.push_back({AutosaveJob::Write{*closed.recovery_path, closed.unsaved, it->first}});
            state.kept[it->first] = *closed.recovery_path;
        } else if (closed.recovery_path) {
            jobs.push_back({AutosaveJob::Remove{*closed.recovery_path}});
        }
        it = state.tracked.erase(it);
    }
    for (const PlannedDocument& d : documents) {
        if (state.in_flight.contains(d.uid)) continue;
        TrackedEntry& entry = state.tracked[d.uid];
        if (d.current == d.saved) {
            if (entry.recovery_path) jobs.push_back({AutosaveJob::Remove{*entry.recovery_path}});
            entry = TrackedEntry{};
            state.failures.erase(d.uid);
            continue;
        }
        entry.unsaved = d.current;
        entry.name = d.name;
        if (same_state(entry.last_written, d.current) && same_state(entry.last_written_outer, d.current)) {
            entry.dirty = false;
            continue;
        }
        if (!entry.dirty) {
            entry.dirty = true;
            entry.dirty_since = now;
        }
        if (interval_minutes_ == 0 || blank(dir)) continue;
        if (!force && static_cast<double>(interval_minutes_) * 60.0 > now - entry.dirty_since) continue;
        if (!entry.recovery_path)
            entry.recovery_path = (fs::path(dir) / recovery_file_name(d.name, state.session_id(), d.uid)).string();
        entry.last_written = d.current;
        entry.last_written_outer = d.current;
        entry.dirty = false;
        jobs.push_back({AutosaveJob::Write{*entry.recovery_path, d.current, d.uid}});
    }
    for (auto it = state.failures.begin(); it != state.failures.end();) {
        if (state.tracked.contains(it->first)) ++it;
        else it = state.failures.erase(it);
    }
    return jobs;
}

void discard_closed(Autosave& state, std::uint64_t uid) {
    const auto it = state.kept.find(uid);
    if (it == state.kept.end()) return;
    // A final copy still being written is waited for, so it cannot come back.
    for (Autosave::Writer& w : state.writers)
        if (w.uid == uid && w.result.valid()) w.result.wait();
    poll_writers(state);
    delete_copy(it->second);
    state.kept.erase(it);
}

void record_failure(Autosave& state, std::uint64_t uid, std::string message) {
    if (auto it = state.tracked.find(uid); it != state.tracked.end()) {
        it->second.last_written.reset();
        it->second.last_written_outer.reset();
        it->second.dirty = false;  // seen as changed again at the next plan, with a new time
    }
    state.failures[uid] = std::move(message);
}

std::expected<void, std::string> write_copy(const std::string& path, const file_hooks::SaveHook& hook,
                                            const doc::Document& snapshot) {
    const auto failed = [&](const std::string& error) -> std::expected<void, std::string> {
        log()->warn("autosave {}: {}", path, error);
        return std::unexpected(fmt::format("{}: {}", path, error));
    };
    auto bytes = hook(snapshot, "autosave.dxf", file_hooks::SaveRequest{});
    if (!bytes) return std::unexpected(bytes.error());
    const fs::path target(path);
    fs::path parent = target.parent_path();
    if (parent.empty()) parent = ".";
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return failed(ec.message());
    if (auto written = cmd::file::write_file_atomic(target, *bytes); !written) return failed(written.error().message());
    log()->info("autosaved {}", path);
    return {};
}

void spawn_writer(Autosave& state, std::vector<AutosaveJob> jobs) {
    for (AutosaveJob& job : jobs) {
        if (auto* remove = std::get_if<AutosaveJob::Remove>(&job.value)) {
            delete_copy(remove->path);
            continue;
        }
        auto& write = std::get<AutosaveJob::Write>(job.value);
        const auto hooks = file_hooks::installed();
        if (!hooks) {
            log()->warn("autosave: {}", file_hooks::kNotAvailable);
            record_failure(state, write.uid, std::string(file_hooks::kNotAvailable));
            continue;
        }
        try {
            auto result = std::async(std::launch::async, [path = std::move(write.path), hook = hooks->save,
                                                          snapshot = std::move(write.snapshot)]() {
                pthread_setname_np(pthread_self(), "autosave");
                return write_copy(path, hook, *snapshot);
            });
            state.in_flight.insert(write.uid);
            state.writers.push_back({write.uid, std::move(result)});
        } catch (const std::exception& e) {
            log()->warn("autosave: {}", e.what());
            record_failure(state, write.uid, e.what());
        }
    }
}

void poll_writers(Autosave& state) {
    std::vector<Autosave::Writer> running;
    std::vector<Autosave::Writer> finished;
    for (Autosave::Writer& w : state.writers) {
        if (w.result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) finished.push_back(std::move(w));
        else running.push_back(std::move(w));
    }
    state.writers = std::move(running);
    for (Autosave::Writer& w : finished) writer_stopped(state, w);
}

std::optional<std::chrono::duration<double>> tick(Autosave& state, const Session& session) {
    poll_writers(state);
    const double now = state.now();
    const std::uint32_t minutes = interval();
    spawn_writer(state, plan_jobs(state, documents_of(session), now, minutes, folder(), false));
    heartbeat(state, false);
    if (minutes == 0) return std::nullopt;
    std::optional<double> next;
    for (const auto& [uid, entry] : state.tracked) {
        if (!entry.dirty) continue;
        const double due = std::max(0.0, minutes * 60.0 + entry.dirty_since - now);
        next = next ? std::min(*next, due) : due;
    }
    if (!next) return std::nullopt;
    return std::chrono::duration<double>(*next);
}

std::size_t flush(Autosave& state, const Session& session) { return flush_jobs(state, session, nullptr); }

std::size_t flush_and_wait(Autosave& state, const Session& session) {
    join_all(state);
    std::vector<std::uint64_t> written;
    flush_jobs(state, session, &written);
    join_all(state);
    return static_cast<std::size_t>(
        std::count_if(written.begin(), written.end(), [&](std::uint64_t uid) { return !state.failures.contains(uid); }));
}

void shutdown(Autosave& state) {
    for (Autosave::Writer& w : state.writers) {
        try {
            (void)w.result.get();
        } catch (...) {
        }
    }
    state.writers.clear();
    state.in_flight.clear();
    for (const auto& [uid, entry] : state.tracked)
        if (entry.recovery_path) delete_copy(*entry.recovery_path);
    state.tracked.clear();
    state.locks.release();
    const std::string dir = folder();
    if (!dir.empty() && is_session_id(state.session_id())) {
        std::error_code ec;
        fs::remove(lock_path(dir, state.session_id()), ec);
    }
}

}  // namespace plandrix::engine::autosave
