#include "io/dxf_raw/capture.hpp"

namespace plandrix::io::dxf_raw {

void capture(const std::vector<dxf::Section>&, doc::Document&) {}

}  // namespace plandrix::io::dxf_raw
