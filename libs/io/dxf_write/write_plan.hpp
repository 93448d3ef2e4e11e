#pragma once

// The plan a save prepares before it writes any section: the handles and
// names that the TABLES, BLOCKS, ENTITIES and OBJECTS writers refer to across
// each other. The preparation fills it; the section writers read it, and the
// TABLES writer adds the text style and linetype handles it gives out.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/cow.hpp"
#include "doc/kept_payloads.hpp"
#include "doc/mline_style.hpp"
#include "dxf/version.hpp"
#include "io/dxf_write/group_writer.hpp"
#include "io/dxf_write/objects_plans.hpp"

namespace plandrix::io::dxf_write {

struct WritePlan {
    // The release the output is meant for.
    dxf::DxfVersion version = dxf::DxfVersion::AC1032;
    // Set when one entity is turned into groups for the engine, not a file.
    bool single_entity = false;
    // The target release is AC1015.
    bool release_2000 = false;

    // Multiline styles with the handles of their objects, and the handle of
    // their dictionary.
    std::vector<std::pair<doc::MLineStyle, std::string>> mline_styles;
    std::string mline_style_dict_handle = "0";
    // (name, handle) of each table style and multileader style object.
    std::vector<std::pair<std::string, std::string>> table_style_entries;
    std::vector<std::pair<std::string, std::string>> mleader_style_entries;

    // Raster image definitions with their reactors, the image dictionary and
    // raster variables handles, and an image entity's handle to (definition
    // handle, reactor handle).
    std::vector<ImageDefPlan> image_defs;
    std::string image_dict_handle = "0";
    std::string image_vars_handle = "0";
    std::unordered_map<std::uint64_t, std::pair<std::string, std::string>> image_handles;
    // An associative dimension's handle to its association records.
    std::map<std::uint64_t, DimAssocPlan> dim_assoc;

    // A viewport's handle to the position of its layout, for the layouts whose
    // viewports include none numbered 1.
    std::unordered_map<std::uint64_t, std::size_t> first_viewports;
    // A dimension's handle to the name of the block that draws it.
    std::unordered_map<std::uint64_t, std::string> dim_block_names;
    // Upper-cased names to record handles.
    NameHandleMap text_style_handles;
    NameHandleMap arrowhead_blocks;
    NameHandleMap linetype_handles;
    NameHandleMap user_block_handles;
    // A table entity's handle to (block name, block record handle).
    std::unordered_map<std::uint64_t, std::pair<std::string, std::string>> table_blocks;

    // Frozen layers of a viewport go under 341 instead of 331.
    bool viewport_code_flag = false;
    // Multiline text columns in the form of releases before AC1032 even for
    // an AC1032 target; clear in every saved file.
    bool mtext_flag = false;

    // Payload texts the read refused, written back while their member is
    // unchanged.
    doc::Shared<doc::KeptPayloads> kept_payloads;

    // The STYLE record handle of a text style, by its ASCII upper-cased name.
    std::optional<std::string> text_style_handle(std::string_view name) const;
};

}  // namespace plandrix::io::dxf_write
