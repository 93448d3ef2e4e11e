#include "engine/cmd/modify/calc_arguments.hpp"

namespace plandrix::engine::cmd::modify {

std::expected<std::vector<double>, std::string> number_arguments(std::string_view name,
                                                                 const std::vector<CalcArgument>& args,
                                                                 std::size_t count) {
    std::vector<double> out;
    for (std::size_t j = 0; j < count; ++j) {
        if (j >= args.size()) return std::unexpected("`" + std::string(name) + "` needs more arguments");
        const auto* number = std::get_if<double>(&args[j]);
        if (number == nullptr) return std::unexpected(std::string(name) + " needs a number, not a point");
        out.push_back(*number);
    }
    return out;
}

}  // namespace plandrix::engine::cmd::modify
