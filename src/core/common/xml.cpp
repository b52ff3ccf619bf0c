/*
 * Small helpers over pugixml that load, query and save project or settings documents. Load goes
 * through Read_File and then Load_Text, and any failure leaves the document empty. Save serialises
 * with Serialize and passes the text to Write_File_Atomic, so a failed save leaves the previous
 * file in place.
 */
#include "common/xml.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "common/atomic_file.h"

namespace core::xml {

bool Load(pugi::xml_document& doc, const std::filesystem::path& file) {
    const auto bytes = Read_File(file);
    if (!bytes) {
        doc.reset();
        return false;
    }
    return Load_Text(doc, *bytes);
}

bool Load_Text(pugi::xml_document& doc, std::string_view text) {
    doc.reset();
    // load_buffer takes an explicit size, so the view does not need a terminating NUL.
    if (!doc.load_buffer(text.data(), text.size())) {
        doc.reset();
        return false;
    }
    return true;
}

std::optional<std::string> Read_File(const std::filesystem::path& file) {
    // A folder (or device) in a file's place is no document; reading one would ask for a
    // buffer of the size the system reports for it, which can be absurd.
    std::error_code ec;
    // The error_code overload keeps a missing file or a failing status query from throwing; either
    // one just gives nothing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

pugi::xml_node Root(const pugi::xml_document& doc) {
    return doc.first_child();
}

std::string Child_Text(pugi::xml_node from, std::initializer_list<std::string_view> path,
                       std::string_view fallback) {
    pugi::xml_node node = from;
    for (auto name : path) {
        // Each step takes the first child with that name; an empty path gives the text of `from`
        // itself.
        node = node.child(std::string(name).c_str());
        if (!node) {
            return std::string(fallback);
        }
    }
    // An element that exists but holds no text gives an empty string, not the fallback.
    return node.text().get();
}

std::string Serialize(const pugi::xml_document& doc, std::string_view version, bool indent) {
    pugi::xml_document out;
    // Only the first top-level node is copied, so any other top-level nodes of `doc` are dropped,
    // and the version comment is placed after it.
    out.append_copy(Root(doc));
    if (!version.empty()) {
        out.append_child(pugi::node_comment)
            .set_value(("SW_VERSION = " + std::string(version)).c_str());
    }
    std::ostringstream text;
    out.save(text, "  ",
             (indent ? pugi::format_indent : pugi::format_raw) | pugi::format_no_declaration,
             pugi::encoding_utf8);
    return text.str();
}

std::string Save(const pugi::xml_document& doc, const std::filesystem::path& file,
                 std::string_view version) {
    return Write_File_Atomic(file, Serialize(doc, version));
}

}  // namespace core::xml
