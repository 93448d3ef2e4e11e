#include "io/dxf_read/context.hpp"

#include <limits>

#include "dxf/group.hpp"

namespace plandrix::io::dxf_read {

void tally_left_out(LeftOut& tally, const std::string& section, std::uint64_t count) {
  if (count == 0) return;
  std::uint64_t& v = tally[section];
  v = (std::numeric_limits<std::uint64_t>::max() - v < count) ? std::numeric_limits<std::uint64_t>::max()
                                                               : v + count;
}

std::string handle_key(std::string_view text) {
  std::string s(dxf::trim(text));
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace plandrix::io::dxf_read
