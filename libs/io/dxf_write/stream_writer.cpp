#include "io/dxf_write/stream_writer.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <limits>
#include <span>
#include <vector>

#include "dxf/writer.hpp"
#include "io/dxf_write/document_writer.hpp"
#include "io/dxf_raw/merge.hpp"
#include "io/dxf_write/entity_writer.hpp"

namespace plandrix::io::dxf_write {

namespace {

// Chunk-local handles are dealt from far above every handle the file holds
// (1 << 40 apart per chunk) and renumbered once the handles taken by the
// chunks before are known.
constexpr std::uint64_t kChunkSpacing = std::uint64_t{1} << 40;
constexpr std::size_t kChunksPerWave = 32;
constexpr std::size_t kMinChunk = 2048;

std::string encode(std::span<const dxf::Group> groups, const ByteForm& form, bool first) {
    if (!form.binary) return dxf::write_text_into(groups, form.encoding);
    std::string bytes = dxf::write_binary(groups, form.encoding);
    if (!first) bytes.erase(0, std::min<std::size_t>(22, bytes.size()));
    return bytes;
}

bool hex_value(std::string_view s, std::uint64_t& out) {
    if (s.empty() || s.size() > 16) return false;
    std::uint64_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = (v << 4) | static_cast<std::uint64_t>(d);
    }
    out = v;
    return true;
}

// Replaces every chunk-local handle text by the handle it stands for.
void renumber(std::vector<dxf::Group>& groups, std::uint64_t local_base, std::uint64_t taken,
              std::uint64_t real_base) {
    if (taken == 0) return;
    for (dxf::Group& g : groups) {
        const std::string* t = g.value.text_if();
        if (t == nullptr || t->size() < 11) continue;
        std::uint64_t v = 0;
        if (!hex_value(*t, v) || v < local_base || v - local_base >= taken) continue;
        g = dxf::Group(g.code, dxf::Value::text(GroupWriter::handle_text(real_base + (v - local_base))));
    }
}

struct Chunk {
    std::vector<dxf::Group> groups;
    std::uint64_t local_base = 0;
    std::uint64_t taken = 0;
    std::uint64_t real_base = 0;
    RecordCounts counts;
    std::vector<std::string> handles;
    std::string bytes;
};

std::expected<std::string, std::string> write_with(const doc::Document& document, dxf::DxfVersion header,
                                                   dxf::DxfVersion target, bool viewport_code_flag,
                                                   const ByteForm& form) {
    std::string entity_bytes;
    bool streamed = false;
    EntitySink sink = [&](GroupWriter& w, const SavePrep& prep,
                          const std::vector<EntityRecord>& records) -> EntitiesElsewhere {
        const std::size_t shared_size = w.reactors.size() + w.layer_handles.size() + w.plot_style_handles.size();
        const std::size_t chunk_size = std::max(kMinChunk, 8 * shared_size);
        const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - w.handle_counter;
        // Too near the last handle to deal chunk-local ones, or kept content
        // whose merge must see every written record: one piece.
        const bool data_store = dxf_raw::merge_needed(prep.document);
        if (room / kChunkSpacing < kChunksPerWave + 2 || records.size() <= chunk_size || data_store) {
            for (const EntityRecord& r : records)
                write_entity(w, prep.document, *r.entity, *r.owner, r.paper_space, prep.plan);
            return {};
        }
        streamed = true;
        const bool gather_handles = !prep.document.groups.empty();
        EntitiesElsewhere elsewhere;
        for (std::size_t start = 0; start < records.size(); start += chunk_size * kChunksPerWave) {
            const std::size_t wave_end = std::min(records.size(), start + chunk_size * kChunksPerWave);
            const std::size_t n = (wave_end - start + chunk_size - 1) / chunk_size;
            std::vector<Chunk> chunks(n);
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 1), [&](const tbb::blocked_range<std::size_t>& range) {
                for (std::size_t c = range.begin(); c != range.end(); ++c) {
                    GroupWriter cw;
                    cw.reactors = w.reactors;
                    cw.layer_handles = w.layer_handles;
                    cw.plot_style_handles = w.plot_style_handles;
                    cw.handle_counter = chunks[c].local_base = w.handle_counter + kChunkSpacing * (c + 1);
                    const std::size_t first = start + c * chunk_size;
                    const std::size_t last = std::min(wave_end, first + chunk_size);
                    for (std::size_t i = first; i < last; ++i)
                        write_entity(cw, prep.document, *records[i].entity, *records[i].owner,
                                     records[i].paper_space, prep.plan);
                    chunks[c].taken = cw.handle_counter - chunks[c].local_base;
                    chunks[c].groups = std::move(cw.groups);
                }
            });
            for (Chunk& c : chunks) {
                c.real_base = w.handle_counter;
                w.handle_counter += c.taken;
            }
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 1), [&](const tbb::blocked_range<std::size_t>& range) {
                for (std::size_t c = range.begin(); c != range.end(); ++c) {
                    Chunk& chunk = chunks[c];
                    renumber(chunk.groups, chunk.local_base, chunk.taken, chunk.real_base);
                    count_records(chunk.groups, chunk.counts);
                    if (gather_handles)
                        for (const dxf::Group& g : chunk.groups)
                            if (g.code == 5) chunk.handles.push_back(g.value.to_text());
                    chunk.bytes = encode(chunk.groups, form, false);
                    std::vector<dxf::Group>().swap(chunk.groups);
                }
            });
            std::size_t total = entity_bytes.size();
            for (const Chunk& c : chunks) total += c.bytes.size();
            if (start == 0) {
                // Room for the whole section at the first wave's bytes per
                // record, and a little for the rest of the file.
                const double per_record = double(total) / double(wave_end - start);
                entity_bytes.reserve(std::size_t(per_record * 1.05 * double(records.size())) + (1u << 20));
            } else if (total > entity_bytes.capacity()) {
                // Grow by doubling: an exact reserve per wave would copy all
                // the bytes so far once per wave.
                entity_bytes.reserve(std::max(total, 2 * entity_bytes.capacity()));
            }
            for (Chunk& c : chunks) {
                entity_bytes += c.bytes;
                std::string().swap(c.bytes);
                for (const auto& [type, k] : c.counts) elsewhere.counts[type] += k;
                for (std::string& h : c.handles) elsewhere.handles.insert(std::move(h));
            }
        }
        return elsewhere;
    };
    auto file = write_file(document, header, target, viewport_code_flag, sink);
    if (!file) return std::unexpected(file.error());
    const std::span<const dxf::Group> all(file->groups);
    if (!streamed) return encode(all, form, true);
    // The entity bytes become the file in place, so the file's bytes never
    // exist twice.
    const std::string head = encode(all.subspan(0, file->entities_at), form, true);
    const std::string tail = encode(all.subspan(file->entities_at), form, false);
    const std::size_t total = head.size() + entity_bytes.size() + tail.size();
    if (total > entity_bytes.capacity()) entity_bytes.reserve(total);
    entity_bytes.insert(0, head);
    entity_bytes += tail;
    return entity_bytes;
}

bool all_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::expected<std::string, std::string> write_document_bytes(const doc::Document& document,
                                                             dxf::DxfVersion header,
                                                             dxf::DxfVersion target,
                                                             bool viewport_code_flag,
                                                             const ByteForm& form) {
    auto bytes = write_with(document, header, target, viewport_code_flag, form);
    if (!bytes || !form.codepage_text || all_ascii(*bytes) || !dxf::codepage::valid_utf8(*bytes)) return bytes;
    ByteForm escaped = form;
    escaped.encoding = dxf::codepage::AsciiEscaped{};
    escaped.codepage_text = false;
    return write_with(document, header, target, viewport_code_flag, escaped);
}

}  // namespace plandrix::io::dxf_write
