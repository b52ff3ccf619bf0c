/*
 * Reads an SCL (IEC 61850 configuration) XML file with pugixml into a device model of logical
 * devices, logical nodes, data objects and data attributes. build takes the first IED, and Builder
 * expands each LDevice of its first access point's server by following the LNodeType, DOType and
 * DAType templates. The expansion stops with an SclError when it exceeds the SclLimits or a type
 * contains itself. A second pass over the same LDevice elements adds each logical node's data
 * sets, whose members point to attributes anywhere in the finished model, and the GOOSE names of
 * their control blocks. The Find_ functions search the finished model by name.
 */
#include "readers/scl_reader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace core::readers {

namespace {

// Thrown inside the builder when the templates cannot be expanded; caught at the top.
struct TemplateFailure {
    std::string reason;
};

// The model reads elements and attributes only: text contents are kept inside their elements
// rather than as nodes of their own, which makes the document smaller.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_embed_pcdata;

using TemplateIndex = std::unordered_map<std::string_view, std::vector<pugi::xml_node>>;

bool is_named(pugi::xml_node node, std::string_view name) {
    return node.type() == pugi::node_element && name == node.name();
}

bool is_logical_node(pugi::xml_node node) {
    return is_named(node, "LN0") || is_named(node, "LN");
}

std::string_view attr(pugi::xml_node node, const char* name) {
    return node.attribute(name).value();
}

class Builder {
public:
    // Templates sharing an id are all kept under it, and every use of the id expands all of them
    // in document order.
    Builder(pugi::xml_node templates, const SclLimits& limits) : limits_(limits) {
        // Templates are looked up by id once per use; an index keeps large files linear.
        for (const pugi::xml_node t : templates.children()) {
            if (is_named(t, "LNodeType")) {
                ln_types_[attr(t, "id")].push_back(t);
            } else if (is_named(t, "DOType")) {
                do_types_[attr(t, "id")].push_back(t);
            } else if (is_named(t, "DAType")) {
                da_types_[attr(t, "id")].push_back(t);
            }
        }
    }

    std::unique_ptr<TIEC_LDevice> LDevice(pugi::xml_node node, const std::string& ied_name) {
        auto ld = std::make_unique<TIEC_LDevice>();
        // The logical device reference is the IED name followed by inst with no separator; build
        // rebuilds it the same way for the second pass.
        ld->fName = attr(node, "inst");
        const std::string ld_ref = ied_name + ld->fName;
        ld->List_LN.reserve(
            static_cast<std::size_t>(std::count_if(node.begin(), node.end(), is_logical_node)));
        for (const pugi::xml_node child : node.children()) {
            if (is_logical_node(child)) {
                ld->List_LN.push_back(LN(child, ld_ref));
            }
        }
        return ld;
    }

private:
    // What an SDO, DO, DA or BDA element of the templates gives, read once: the same element is
    // expanded wherever its type is used, and its texts are shared by every expansion.
    struct Element;
    // m.read caches the Element. Elements of an unordered_map keep their address when it rehashes,
    // so the pointer stays valid as template_elements_ grows.
    struct Member {
        pugi::xml_node node;
        bool object;              // a nested data object (SDO), else a data attribute (DA, BDA)
        Element* read = nullptr;  // its element once read
    };
    struct Element {
        Scl_Text name;
        Scl_Text b_type;
        Scl_Text fc;
        bool has_fc = false;
        bool expands = false;  // its type names templates
        // Views an attribute value of the parsed document, so it is valid only while that document
        // lives.
        std::string_view type;
        std::vector<Member> members;  // what the expansion adds, in order
        std::size_t attributes = 0;   // of them, data attributes
    };

    std::unique_ptr<TIEC_LN> LN(pugi::xml_node node, const std::string& ld_ref) {
        auto ln = std::make_unique<TIEC_LN>();
        ln->flnClass = attr(node, "lnClass");
        ln->flnType = attr(node, "lnType");
        ln->fPrefix = attr(node, "prefix");
        ln->fInst = attr(node, "inst");
        // A logical node without lnType keeps its names and gets no data objects; complete_ldevice
        // skips it too.
        if (ln->flnType.empty()) {
            return ln;
        }
        // The reference is the LD reference, "/", then prefix, class and inst run together.
        const Scl_Parent ln_ref(
            Scl_Reference(ld_ref + "/" + ln->fPrefix + ln->flnClass + ln->fInst));
        if (const auto* types = find(ln_types_, ln->flnType)) {
            ln->List_DO.reserve(count_children(types, "DO"));
            for (const pugi::xml_node t : *types) {
                for (const pugi::xml_node d : t.children("DO")) {
                    // Each DO starts at depth 1. An LNodeType used by several logical nodes has
                    // its DO elements read once through element().
                    ln->List_DO.push_back(DO(element(d, false), ln_ref, 1));
                }
            }
        }
        return ln;
    }

    std::unique_ptr<TIEC_DO> DO(Element& e, const Scl_Parent& parent_ref, int depth) {
        // count runs before anything is built, so a limit stops the expansion at the first element
        // past it.
        count(depth);
        auto d = std::make_unique<TIEC_DO>();
        d->fName = e.name;
        // A DO whose type names no DOType stays a leaf holding only its name.
        if (!e.expands) {
            return d;
        }
        const Scl_Parent ref(Scl_Reference(parent_ref, e.name));
        // The DOType id stays on do_stack_ while its members expand and is popped afterwards, so a
        // member reaching the same id below it throws.
        enter(do_stack_, e.type, "DOType");
        d->List_DA.reserve(e.attributes);
        // Members keep template order: SDOs become nested DOs and DAs become attributes of this
        // DO, both one level deeper. Only attributes were counted into e.attributes, which sizes
        // List_DA.
        for (Member& m : e.members) {
            if (m.object) {
                d->List_DO.push_back(DO(member(m), ref, depth + 1));
            } else {
                d->List_DA.push_back(DA(member(m), ref, Scl_Text(), depth + 1));
            }
        }
        do_stack_.pop_back();
        return d;
    }

    std::unique_ptr<TIEC_DA> DA(Element& e, const Scl_Parent& parent_ref,
                                const Scl_Text& inherited_fc, int depth) {
        count(depth);
        // An attribute without fc takes the one passed down. A DO's attributes get an empty text,
        // and BDAs get their parent attribute's fc, so every BDA below a DA carries that DA's fc.
        auto da =
            std::unique_ptr<TIEC_DA>(new TIEC_DA{.fReference = Scl_Reference(parent_ref, e.name),
                                                 .fFC = e.has_fc ? e.fc : inherited_fc,
                                                 .fbType = e.b_type,
                                                 .fName = e.name,
                                                 .List_DA = {},
                                                 .TreeNode = nullptr});
        if (!e.expands) {
            return da;
        }
        const Scl_Parent ref(da->fReference);
        // Nesting is tracked separately for each kind, so a DAType and a DOType sharing an id do
        // not clash.
        enter(da_stack_, e.type, "DAType");
        da->List_DA.reserve(e.attributes);
        for (Member& m : e.members) {
            da->List_DA.push_back(DA(member(m), ref, da->fFC, depth + 1));
        }
        da_stack_.pop_back();
        return da;
    }

    // The texts and members of a template element, read on its first expansion; its members are
    // read when they are expanded in turn.
    Element& element(pugi::xml_node node, bool attribute) {
        // The cache key is the XML node's identity, so a template element reached through
        // different parents is read once. The depth and references are applied anew on each
        // expansion.
        auto [it, added] = template_elements_.try_emplace(node.internal_object());
        Element& e = it->second;
        if (!added) {
            return e;
        }
        e.name = text(node.attribute("name"));
        const std::vector<pugi::xml_node>* types = nullptr;
        if (!attribute) {
            e.type = attr(node, "type");
            types = find(do_types_, e.type);
        } else {
            e.b_type = text(node.attribute("bType"));
            const pugi::xml_attribute fc = node.attribute("fc");
            e.has_fc = !fc.empty();
            e.fc = text(fc);
            const pugi::xml_attribute type = node.attribute("type");
            // An attribute of bType Enum is never looked up among the DATypes, so it stays a leaf.
            // Other attributes expand when their type names a DAType.
            if (type && e.b_type != "Enum") {
                e.type = type.value();
                types = find(da_types_, e.type);
            }
        }
        e.expands = types != nullptr;
        // kNoTemplates gives the loop an empty range when the type is unknown. A DOType
        // contributes its SDO and DA children, a DAType only its BDA children; other children are
        // ignored.
        for (const pugi::xml_node t : e.expands ? *types : kNoTemplates) {
            for (const pugi::xml_node child : t.children()) {
                if (!attribute && is_named(child, "SDO")) {
                    e.members.push_back({child, true});
                } else if (is_named(child, attribute ? "BDA" : "DA")) {
                    e.members.push_back({child, false});
                    ++e.attributes;
                }
            }
        }
        return e;
    }

    Element& member(Member& m) {
        // Read on the first expansion only; later expansions reuse the pointer.
        if (m.read == nullptr) {
            m.read = &element(m.node, !m.object);
        }
        return *m.read;
    }

    // Child elements of a name over the templates, so that lists are sized before filling.
    static std::size_t count_children(const std::vector<pugi::xml_node>* types, const char* name) {
        std::size_t n = 0;
        for (const pugi::xml_node t : types != nullptr ? *types : kNoTemplates) {
            const auto children = t.children(name);
            n += static_cast<std::size_t>(std::distance(children.begin(), children.end()));
        }
        return n;
    }

    // One shared text per distinct value.
    Scl_Text text(pugi::xml_attribute attribute) {
        // An attribute missing from the element gives pugixml's empty value, which is shared like
        // any other text.
        const std::string_view value = attribute.value();
        auto it = texts_.find(value);
        if (it == texts_.end()) {
            Scl_Text shared(value);
            it = texts_.emplace(shared.view(), shared).first;
        }
        return it->second;
    }

    static const std::vector<pugi::xml_node>* find(const TemplateIndex& index,
                                                   std::string_view id) {
        const auto it = index.find(id);
        return it == index.end() ? nullptr : &it->second;
    }

    void count(int depth) {
        // With max_depth 4, an element expanded at depth 5 throws. elements_ counts every DO and
        // DA built by this Builder, and build uses one Builder for all logical devices, so
        // max_elements bounds the whole server.
        if (depth > limits_.max_depth) {
            throw TemplateFailure{"data type templates nest deeper than " +
                                  std::to_string(limits_.max_depth) + " levels"};
        }
        if (++elements_ > limits_.max_elements) {
            throw TemplateFailure{"the data type templates expand to more than " +
                                  std::to_string(limits_.max_elements) +
                                  " data objects and attributes"};
        }
    }

    // A type being expanded must not be reached again below itself.
    static void enter(std::vector<std::string_view>& stack, std::string_view id,
                      std::string_view kind) {
        // The stack holds only types still being expanded, so a type used twice side by side is
        // allowed; only a type reached from within itself throws.
        if (std::find(stack.begin(), stack.end(), id) != stack.end()) {
            throw TemplateFailure{std::string(kind) + " \"" + std::string(id) +
                                  "\" contains itself"};
        }
        stack.push_back(id);
    }

    inline static const std::vector<pugi::xml_node> kNoTemplates;

    const SclLimits& limits_;
    TemplateIndex ln_types_;
    TemplateIndex do_types_;
    TemplateIndex da_types_;
    std::unordered_map<const void*, Element> template_elements_;
    std::unordered_map<std::string_view, Scl_Text> texts_;
    std::vector<std::string_view> do_stack_;
    std::vector<std::string_view> da_stack_;
    std::size_t elements_ = 0;
};

const TIEC_DA* resolve_member(const TIEC_Device& device, pugi::xml_node fcda) {
    const std::string_view do_name = attr(fcda, "doName");
    const std::string_view da_name = attr(fcda, "daName");
    // Members name one level only; a dotted path matches nothing.
    if (do_name.find('.') != std::string_view::npos ||
        da_name.find('.') != std::string_view::npos) {
        return nullptr;
    }
    // The logical device is found by ldInst alone and the logical node by lnClass alone, so the
    // first node of that class answers whatever its prefix and inst. The DO is then searched
    // depth-first through nested DOs.
    const TIEC_LDevice* ld = Find_LDevice(device, attr(fcda, "ldInst"));
    const TIEC_LN* ln = ld != nullptr ? Find_LN(*ld, attr(fcda, "lnClass")) : nullptr;
    const TIEC_DO* d = ln != nullptr ? Find_DO(*ln, do_name) : nullptr;
    if (d == nullptr) {
        return nullptr;
    }
    // Without daName the member is the first leaf attribute of the DO; with it, the first
    // attribute of that name anywhere below the DO.
    return da_name.empty() ? Find_First_DA(*d) : Find_DA(*d, da_name);
}

// Data sets and GOOSE names of the logical nodes of one LDevice element.
void complete_ldevice(const TIEC_Device& device, TIEC_LDevice& ld, pugi::xml_node node,
                      const std::string& ld_ref) {
    // n follows the logical-node children in the order LDevice pushed them, so List_LN[n] is the
    // model of `child`. The size check stops at the end of the model's list.
    std::size_t n = 0;
    for (const pugi::xml_node child : node.children()) {
        if (!is_logical_node(child) || n >= ld.List_LN.size()) {
            continue;
        }
        TIEC_LN& ln = *ld.List_LN[n++];
        // Nodes without lnType get no data sets, matching LN(), which gave them no data objects.
        if (ln.flnType.empty()) {
            continue;
        }
        // The data set reference uses the class only, without prefix or inst: IED "IED1", inst
        // "LD0", class LLN0 and set DS1 give IED1LD0/LLN0.DS1.
        const std::string base = ld_ref + "/" + std::string(attr(child, "lnClass"));
        for (const pugi::xml_node ds_node : child.children("DataSet")) {
            auto ds = std::make_unique<TIEC_DataSet>();
            ds->fName = attr(ds_node, "name");
            ds->fReference = base + "." + ds->fName;
            for (const pugi::xml_node fcda : ds_node.children("FCDA")) {
                // Members that do not resolve are left out, so a data set may hold fewer members
                // than FCDA elements, or none.
                if (const TIEC_DA* member = resolve_member(device, fcda)) {
                    ds->List_DA.push_back(member);
                }
            }
            ln.List_DataSet.push_back(std::move(ds));
        }
        for (const pugi::xml_node gse : child.children("GSEControl")) {
            const pugi::xml_attribute name = gse.attribute("name");
            const pugi::xml_attribute dat_set = gse.attribute("datSet");
            // A control block lacking either attribute is skipped. Otherwise it names the first
            // data set of this node with that name, and a later block naming the same set
            // overwrites the earlier name.
            if (!name || !dat_set) {
                continue;
            }
            const auto it =
                std::find_if(ln.List_DataSet.begin(), ln.List_DataSet.end(),
                             [&](const auto& ds) { return ds->fName == dat_set.value(); });
            if (it != ln.List_DataSet.end()) {
                (*it)->fGooseName = name.value();
            }
        }
    }
}

std::optional<SclError> build(TIEC_Device& device, const pugi::xml_document& doc,
                              const SclLimits& limits) {
    const pugi::xml_node scl = doc.child("SCL");
    const pugi::xml_node ied = scl.child("IED");
    const pugi::xml_node templates = scl.child("DataTypeTemplates");
    // Without an SCL root, an IED or the templates, the result is no error and an empty device
    // that holds only its file name.
    if (!scl || !ied || !templates) {
        return std::nullopt;
    }
    device.fName = attr(ied, "name");
    const pugi::xml_node server = ied.child("AccessPoint").child("Server");
    try {
        // One Builder serves every logical device, so template elements read once are shared
        // across them.
        Builder builder(templates, limits);
        for (const pugi::xml_node ld : server.children("LDevice")) {
            device.List_LDevice.push_back(builder.LDevice(ld, device.fName));
        }
    } catch (const TemplateFailure& failure) {
        device.fName.clear();
        device.List_LDevice.clear();
        return SclError{0, failure.reason};
    }
    // Members may refer to any logical device, so data sets wait until all exist.
    std::size_t n = 0;
    // This loop walks the same LDevice elements in the same order, so n matches the index at which
    // each was pushed; the reference is rebuilt as LDevice built it.
    for (const pugi::xml_node ld : server.children("LDevice")) {
        TIEC_LDevice& model = *device.List_LDevice[n++];
        complete_ldevice(device, model, ld, device.fName + model.fName);
    }
    return std::nullopt;
}

int line_of(std::string_view bytes, std::ptrdiff_t offset) {
    const auto end = static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0));
    const std::string_view before = bytes.substr(0, std::min(end, bytes.size()));
    return 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
}

SclError parse_error(const pugi::xml_parse_result& result, std::string_view bytes) {
    return SclError{line_of(bytes, result.offset), result.description()};
}

// Pre-order search: each attribute is compared before its own children, and those before its later
// siblings. So in a list of a (holding x) and then x, the x inside a is found.
template <typename T>
const T* find_depth_first(const std::vector<std::unique_ptr<T>>& list, std::string_view name) {
    for (const auto& child : list) {
        if (child->fName == name) {
            return child.get();
        }
        if (const T* found = find_depth_first(child->List_DA, name)) {
            return found;
        }
    }
    return nullptr;
}

// The same pre-order search over nested data objects only; attributes are not searched.
const TIEC_DO* find_do(const std::vector<std::unique_ptr<TIEC_DO>>& list, std::string_view name) {
    for (const auto& child : list) {
        if (child->fName == name) {
            return child.get();
        }
        if (const TIEC_DO* found = find_do(child->List_DO, name)) {
            return found;
        }
    }
    return nullptr;
}

const TIEC_DA* first_leaf(const std::vector<std::unique_ptr<TIEC_DA>>& list) {
    // Follows the first child down until an attribute has none; an empty list gives nullptr.
    const TIEC_DA* da = list.empty() ? nullptr : list.front().get();
    while (da != nullptr && !da->List_DA.empty()) {
        da = da->List_DA.front().get();
    }
    return da;
}

}  // namespace

std::optional<SclError> Read_IEC_Device(TIEC_Device& device, const std::filesystem::path& file,
                                        const SclLimits& limits) {
    // Reset first, so every failure returns an empty model that holds only the file name.
    device = TIEC_Device{};
    device.fFileName = file.filename().string();
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_file(file.c_str(), kParseOptions);
    // load_file reports a missing file, read errors and memory exhaustion by status; the remaining
    // statuses are XML errors with an offset.
    switch (result.status) {
        case pugi::status_ok:
            return build(device, doc, limits);
        case pugi::status_file_not_found:
            return SclError{0, "file not found"};
        case pugi::status_io_error:
            return SclError{0, "cannot read the file"};
        case pugi::status_out_of_memory:
            return SclError{0, "not enough memory to load the file"};
        default: {
            // The parser's offset is turned into a line from the file's own bytes.
            std::ifstream in(file, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
            return parse_error(result, bytes);
        }
    }
}

std::optional<SclError> Read_IEC_Device_Buffer(TIEC_Device& device, std::string_view bytes,
                                               std::string_view file_name,
                                               const SclLimits& limits) {
    device = TIEC_Device{};
    device.fFileName = std::filesystem::path(file_name).filename().string();
    pugi::xml_document doc;
    const pugi::xml_parse_result result =
        doc.load_buffer(bytes.data(), bytes.size(), kParseOptions);
    // A buffer has no file statuses, so every failure is a parse error located in `bytes` itself.
    if (!result) {
        return parse_error(result, bytes);
    }
    return build(device, doc, limits);
}

const TIEC_LDevice* Find_LDevice(const TIEC_Device& device, std::string_view name) {
    for (const auto& ld : device.List_LDevice) {
        if (ld->fName == name) {
            return ld.get();
        }
    }
    return nullptr;
}

// The first logical node of the class answers; prefix and inst are not compared.
const TIEC_LN* Find_LN(const TIEC_LDevice& ldevice, std::string_view ln_class) {
    for (const auto& ln : ldevice.List_LN) {
        if (ln->flnClass == ln_class) {
            return ln.get();
        }
    }
    return nullptr;
}

const TIEC_DO* Find_DO(const TIEC_LN& ln, std::string_view name) {
    return find_do(ln.List_DO, name);
}

const TIEC_DO* Find_DO(const TIEC_DO& parent, std::string_view name) {
    return find_do(parent.List_DO, name);
}

const TIEC_DA* Find_DA(const TIEC_DO& parent, std::string_view name) {
    return find_depth_first(parent.List_DA, name);
}

const TIEC_DA* Find_DA(const TIEC_DA& parent, std::string_view name) {
    return find_depth_first(parent.List_DA, name);
}

const TIEC_DA* Find_First_DA(const TIEC_DO& parent) {
    return first_leaf(parent.List_DA);
}

const TIEC_DA* Find_First_DA(const TIEC_DA& parent) {
    return first_leaf(parent.List_DA);
}

}  // namespace core::readers
