#pragma once

#include <pugixml.hpp>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace core::xml {

// Loads a file into `doc`. Returns false, leaving `doc` empty, when the file is missing or not
// well-formed; readers then take every value's default.
bool Load(pugi::xml_document& doc, const std::filesystem::path& file);

// The same from a document's bytes already in memory.
bool Load_Text(pugi::xml_document& doc, std::string_view text);

// The bytes of a regular file; nothing when it is missing, is no regular file or cannot be
// read.
std::optional<std::string> Read_File(const std::filesystem::path& file);

// The document's first top-level node is the root, whatever its name.
pugi::xml_node Root(const pugi::xml_document& doc);

// Text content of the element reached by `path` below `from`, or `fallback` when any element
// on the way is missing. Each value is read on its own, so one missing element only affects
// its own value.
std::string Child_Text(pugi::xml_node from, std::initializer_list<std::string_view> path,
                       std::string_view fallback);

// Serialises a project or settings document: the root element, then (when `version` is not
// empty) the comment "SW_VERSION = <version>" at document level; no XML declaration.
// Indented, or with no whitespace at all between the nodes when `indent` is false.
std::string Serialize(const pugi::xml_document& doc, std::string_view version, bool indent = true);

// Serialises and replaces `file` atomically. Returns an empty string or the failure reason.
std::string Save(const pugi::xml_document& doc, const std::filesystem::path& file,
                 std::string_view version);

}  // namespace core::xml
