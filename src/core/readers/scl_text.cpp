/*
 * Implements the shared texts and references of the SCL model. Scl_Text keeps a count, a length
 * and the characters in one heap block, so a copy only adds to the count and the last holder frees
 * the block. Scl_Reference keeps its parent's reference in a counted Node that an Scl_Parent
 * creates. Every child built from that parent shares the node and adds only its own name. The
 * dotted text is rebuilt only when asked for, and comparison walks the chain from the tail without
 * building it.
 */
#include "readers/scl_text.h"

#include <cstring>
#include <new>
#include <ostream>
#include <utility>

namespace core::readers {

// ---- Scl_Text ----

Scl_Text::Scl_Text(std::string_view text) {
    // One allocation holds the Rep header and then the characters, with no terminator; "mag" takes
    // sizeof(Rep) + 3 bytes, and view() reads exactly size bytes after the header.
    void* block = ::operator new(sizeof(Rep) + text.size());
    // The count starts at 1 for this holder; the length is narrowed to 32 bits.
    rep_ = new (block) Rep{{1}, static_cast<std::uint32_t>(text.size())};
    if (!text.empty()) {
        std::memcpy(static_cast<char*>(block) + sizeof(Rep), text.data(), text.size());
    }
}

Scl_Text::Scl_Text(const Scl_Text& other) noexcept : rep_(other.rep_) {
    if (rep_ != nullptr) {
        rep_->refs.fetch_add(1, std::memory_order_relaxed);
    }
}

Scl_Text& Scl_Text::operator=(const Scl_Text& other) noexcept {
    if (rep_ != other.rep_) {
        // Moving the old block into `old` releases it when `old` leaves scope, after rep_ already
        // points at the new block; the equality test above keeps a shared block from being dropped
        // and taken again.
        Scl_Text old(std::move(*this));
        rep_ = other.rep_;
        if (rep_ != nullptr) {
            rep_->refs.fetch_add(1, std::memory_order_relaxed);
        }
    }
    return *this;
}

Scl_Text& Scl_Text::operator=(Scl_Text&& other) noexcept {
    // The swap leaves the previous block in `taken`, whose destructor releases it; a self-move
    // puts the same block back and keeps the text.
    Scl_Text taken(std::move(other));
    std::swap(rep_, taken.rep_);
    return *this;
}

Scl_Text::~Scl_Text() {
    // The decrement is acq_rel so the holder that drops the count to zero sees every other
    // holder's use of the block before destroying it.
    if (rep_ != nullptr && rep_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        rep_->~Rep();
        ::operator delete(rep_);
    }
}

std::string_view Scl_Text::view() const noexcept {
    if (rep_ == nullptr) {
        return {};
    }
    // The characters start right after the header, where the constructor copied them.
    return {reinterpret_cast<const char*>(rep_) + sizeof(Rep), rep_->size};
}

std::ostream& operator<<(std::ostream& out, const Scl_Text& text) {
    return out << text.view();
}

// ---- Scl_Reference ----

struct Scl_Reference::Node {
    std::atomic<std::uint32_t> refs;
    Scl_Reference reference;
};

Scl_Reference::Scl_Reference(const Scl_Parent& parent, Scl_Text name)
    : parent_(parent.node_), name_(std::move(name)) {
    // A constructed Scl_Parent always holds a node, so the count is raised without a null test.
    parent_->refs.fetch_add(1, std::memory_order_relaxed);
}

Scl_Reference::Scl_Reference(const Scl_Reference& other) noexcept
    : parent_(other.parent_), name_(other.name_) {
    if (parent_ != nullptr) {
        parent_->refs.fetch_add(1, std::memory_order_relaxed);
    }
}

Scl_Reference::Scl_Reference(Scl_Reference&& other) noexcept
    : parent_(other.parent_), name_(std::move(other.name_)) {
    // The moved-from reference keeps no parent; its name was moved out too, so it reads as empty.
    other.parent_ = nullptr;
}

Scl_Reference& Scl_Reference::operator=(const Scl_Reference& other) noexcept {
    Scl_Reference copy(other);
    std::swap(parent_, copy.parent_);
    std::swap(name_, copy.name_);
    return *this;
}

Scl_Reference& Scl_Reference::operator=(Scl_Reference&& other) noexcept {
    Scl_Reference taken(std::move(other));
    std::swap(parent_, taken.parent_);
    std::swap(name_, taken.name_);
    return *this;
}

Scl_Reference::~Scl_Reference() {
    // Parents are released one after another: a long chain must not recurse.
    Node* node = parent_;
    // Each freed node hands its own parent to the next turn, and the walk stops at the first node
    // that some other child still holds.
    while (node != nullptr && node->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        Node* up = node->reference.parent_;
        // The link is cleared so deleting the node does not run its reference's destructor down
        // the rest of the chain.
        node->reference.parent_ = nullptr;
        delete node;
        node = up;
    }
}

void Scl_Reference::Append_To(std::string& out) const {
    if (parent_ != nullptr) {
        // The recursion writes the root first, so "E1LD0/MMXU1" comes out, then ".TotW", then
        // ".mag".
        parent_->reference.Append_To(out);
        out += '.';
    }
    out += name_.view();
}

std::string Scl_Reference::str() const {
    std::string text;
    // size() gives the exact length, so the text is built with one allocation.
    text.reserve(size());
    Append_To(text);
    return text;
}

std::size_t Scl_Reference::size() const noexcept {
    std::size_t n = name_.size();
    for (const Node* node = parent_; node != nullptr; node = node->reference.parent_) {
        // Each ancestor adds its name and one dot.
        n += 1 + node->reference.name_.size();
    }
    return n;
}

bool Scl_Reference::Equals(std::string_view text) const noexcept {
    const Scl_Reference* r = this;
    while (true) {
        const std::string_view name = r->name_.view();
        if (r->parent_ == nullptr) {
            return text == name;
        }
        // The text is matched from its end: for name "f" the text must end in ".f"; that suffix is
        // removed and what is left is compared with the parent. The root compares the whole
        // remainder, so a reference kept whole as one text still matches.
        if (text.size() < name.size() + 1 || !text.ends_with(name) ||
            text[text.size() - name.size() - 1] != '.') {
            return false;
        }
        text.remove_suffix(name.size() + 1);
        r = &r->parent_->reference;
    }
}

std::ostream& operator<<(std::ostream& out, const Scl_Reference& reference) {
    return out << reference.str();
}

// ---- Scl_Parent ----

Scl_Parent::Scl_Parent(Scl_Reference reference) : node_(new Scl_Reference::Node{{1}, {}}) {
    // The node starts with a count of 1 that belongs to this Scl_Parent; every child adds its own.
    node_->reference = std::move(reference);
}

Scl_Parent::~Scl_Parent() {
    // Released like a reference that had this parent.
    Scl_Reference holder;
    // The holder's destructor drops the Scl_Parent's count and frees the chain once no child still
    // holds it.
    holder.parent_ = node_;
}

}  // namespace core::readers
