// Build-time generator: turns the WHATWG Encoding Standard's index data (the
// JavaScript file shipped by Debian's libjs-text-encoding) into compact C++
// tables for the DXF code pages. Named *.cc so the library's source glob does
// not compile it into the library.
//
//   codepage_tables_gen <encoding-indexes.js> <out.cpp>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The flat list of numbers of one index ("null" becomes 0: no index maps to
// U+0000, so 0 safely means "no code point").
bool read_index(const std::string& js, const std::string& name, std::vector<std::uint32_t>& out) {
  const std::string key = "\"" + name + "\":[";
  const auto at = js.find(key);
  if (at == std::string::npos) return false;
  std::size_t i = at + key.size();
  int depth = 1;
  std::uint64_t num = 0;
  bool in_num = false;
  for (; i < js.size() && depth > 0; ++i) {
    const char c = js[i];
    if (c >= '0' && c <= '9') {
      num = num * 10 + static_cast<std::uint64_t>(c - '0');
      in_num = true;
      continue;
    }
    if (in_num) {
      out.push_back(static_cast<std::uint32_t>(num));
      num = 0;
      in_num = false;
    }
    if (c == '[') ++depth;
    else if (c == ']') --depth;
    else if (c == 'n' && js.compare(i, 4, "null") == 0) {
      out.push_back(0);
      i += 3;
    }
  }
  return depth == 0;
}

void emit(std::ostream& os, const char* type, const std::string& cname, const std::vector<std::uint32_t>& v) {
  os << "extern const " << type << " " << cname << "[];\n";
  os << "const " << type << " " << cname << "[] = {";
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i % 16 == 0) os << "\n ";
    os << v[i] << ",";
  }
  os << "\n};\n";
  os << "extern const std::size_t " << cname << "Size;\n";
  os << "const std::size_t " << cname << "Size = " << v.size() << ";\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: codepage_tables_gen <encoding-indexes.js> <out.cpp>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string js = ss.str();

  // Single-byte encodings in the order of dxf::Whatwg (the first 19 of it).
  const char* single[] = {"windows-874", "windows-1250", "windows-1251", "windows-1252",
                          "windows-1253", "windows-1254", "windows-1255", "windows-1256",
                          "windows-1257", "windows-1258", "iso-8859-2", "iso-8859-3",
                          "iso-8859-4", "iso-8859-5", "iso-8859-6", "iso-8859-7",
                          "iso-8859-8", "macintosh", "ibm866"};
  std::ostringstream os;
  os << "// Generated at build time from the WHATWG Encoding Standard's index data.\n"
        "#include <cstddef>\n#include <cstdint>\n\nnamespace plandrix::dxf::tables {\n\n";
  std::vector<std::uint32_t> all;
  for (const char* name : single) {
    std::vector<std::uint32_t> v;
    if (!read_index(js, name, v) || v.size() != 128) {
      std::cerr << "index " << name << " missing or not 128 entries\n";
      return 1;
    }
    all.insert(all.end(), v.begin(), v.end());
  }
  emit(os, "std::uint16_t", "kSingleByte", all);
  struct Multi {
    const char* name;
    const char* cname;
    const char* type;
  } multi[] = {{"jis0208", "kJis0208", "std::uint16_t"},
               {"euc-kr", "kEucKr", "std::uint16_t"},
               {"big5", "kBig5", "std::uint32_t"},
               {"gb18030", "kGb18030", "std::uint16_t"},
               {"gb18030-ranges", "kGb18030Ranges", "std::uint32_t"}};
  for (const Multi& m : multi) {
    std::vector<std::uint32_t> v;
    if (!read_index(js, m.name, v) || v.empty()) {
      std::cerr << "index " << m.name << " missing\n";
      return 1;
    }
    emit(os, m.type, m.cname, v);
  }
  os << "}  // namespace plandrix::dxf::tables\n";

  // Write only when changed, so an unchanged table does not rebuild the library.
  const std::string text = os.str();
  {
    std::ifstream old(argv[2], std::ios::binary);
    std::stringstream o;
    o << old.rdbuf();
    if (old && o.str() == text) return 0;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << text;
  return out ? 0 : 1;
}
