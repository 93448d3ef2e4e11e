#include <string>
#include <unordered_map>

#include "doc/document.hpp"
#include "doc/text.hpp"

namespace plandrix::doc {

void Document::apply_layer_state(const std::vector<Layer>& saved) {
    // By lower-cased name; the first layer of a name wins, as table lookups do.
    std::unordered_map<std::string, std::size_t> position;
    position.reserve(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) position.try_emplace(text::ascii_lower(layers[i].name), i);
    for (const Layer& record : saved) {
        const auto it = position.find(text::ascii_lower(record.name));
        if (it != position.end()) layers[it->second] = record;
    }
}

}  // namespace plandrix::doc
