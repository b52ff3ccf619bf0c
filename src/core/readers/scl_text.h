#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

// Texts of the SCL model. A large station file expands its type templates into a million data
// attributes that repeat a few thousand names, functional constraints and basic types, and whose
// object references differ only in their last name: holding each of them as its own string took
// most of the model's memory.
namespace core::readers {

// An immutable text shared by reference count: copies share one block, and the block goes with
// its last holder. Reads as a std::string_view.
class Scl_Text {
public:
    Scl_Text() noexcept = default;
    Scl_Text(std::string_view text);  // implicit: fields take texts as before
    Scl_Text(const std::string& text) : Scl_Text(std::string_view(text)) {}
    Scl_Text(const char* text) : Scl_Text(std::string_view(text)) {}
    Scl_Text(const Scl_Text& other) noexcept;
    Scl_Text(Scl_Text&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
    Scl_Text& operator=(const Scl_Text& other) noexcept;
    Scl_Text& operator=(Scl_Text&& other) noexcept;
    ~Scl_Text();

    std::string_view view() const noexcept;
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }
    std::size_t size() const noexcept { return view().size(); }
    bool empty() const noexcept { return view().empty(); }

    friend bool operator==(const Scl_Text& a, const Scl_Text& b) noexcept {
        return a.view() == b.view();
    }
    friend bool operator==(const Scl_Text& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const Scl_Text& a, const char* b) { return a.view() == b; }
    friend bool operator==(const Scl_Text& a, const std::string& b) { return a.view() == b; }

private:
    struct Rep {
        std::atomic<std::uint32_t> refs;
        std::uint32_t size;
    };
    Rep* rep_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const Scl_Text& text);

class Scl_Parent;

// An object reference put together when it is read: the parent's reference, shared by all its
// children, then "." and the element's own name. A reference given as one text is kept whole.
class Scl_Reference {
public:
    Scl_Reference() noexcept = default;
    Scl_Reference(const Scl_Parent& parent, Scl_Text name);
    Scl_Reference(std::string_view whole) : name_(whole) {}
    Scl_Reference(const std::string& whole) : name_(whole) {}
    Scl_Reference(const char* whole) : name_(whole) {}
    Scl_Reference(const Scl_Reference& other) noexcept;
    Scl_Reference(Scl_Reference&& other) noexcept;
    Scl_Reference& operator=(const Scl_Reference& other) noexcept;
    Scl_Reference& operator=(Scl_Reference&& other) noexcept;
    ~Scl_Reference();

    std::string str() const;
    operator std::string() const { return str(); }
    void Append_To(std::string& out) const;
    std::size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }

    // Compared without building the text.
    bool Equals(std::string_view text) const noexcept;
    friend bool operator==(const Scl_Reference& a, std::string_view b) noexcept {
        return a.Equals(b);
    }
    friend bool operator==(const Scl_Reference& a, const char* b) { return a.Equals(b); }
    friend bool operator==(const Scl_Reference& a, const std::string& b) { return a.Equals(b); }
    friend bool operator==(const Scl_Reference& a, const Scl_Reference& b) {
        return a.Equals(b.str());
    }

private:
    friend class Scl_Parent;
    struct Node;
    Node* parent_ = nullptr;  // none: `name_` holds the whole reference
    Scl_Text name_;
};

std::ostream& operator<<(std::ostream& out, const Scl_Reference& reference);

// A reference as the shared beginning of its children's references.
class Scl_Parent {
public:
    explicit Scl_Parent(Scl_Reference reference);
    Scl_Parent(const Scl_Parent&) = delete;
    Scl_Parent& operator=(const Scl_Parent&) = delete;
    ~Scl_Parent();

private:
    friend class Scl_Reference;
    Scl_Reference::Node* node_;
};

}  // namespace core::readers
