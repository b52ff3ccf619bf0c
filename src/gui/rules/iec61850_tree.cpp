/*
 * A read-only Qt item model over one SCL device whose nodes are built only on demand. An invisible
 * root holds the single device node. A node's `children` vector is sized from its element's counts
 * on first use, and each slot is filled when index() asks for that row. Every Node writes its
 * address into its element's TreeNode link and clears it when destroyed, so Set_Device or
 * destroying the model leaves no link pointing at a dead node. `node_count_` counts the nodes made
 * so far, not counting the root.
 */
#include "rules/iec61850_tree.h"

#include <QApplication>
#include <QBrush>
#include <QIcon>
#include <QStyle>

namespace gui {

namespace rd = core::readers;

// One shown element. Its children are counted from the model and made one by one when the
// view asks for their index; the element's TreeNode link points here while the node lives.
struct IEC_Tree_Model::Node {
    Node(Kind k, void* e, Node* p, int r, rd::TreeNodeLink* link)
        : kind(k), element(e), parent(p), row(r), tree_node(link) {
        if (tree_node != nullptr) {
            *tree_node = this;
        }
    }
    ~Node() {
        if (tree_node != nullptr) {
            *tree_node = nullptr;
        }
    }
    // A copy would make two nodes claim one link and clear it twice.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Kind kind;
    void* element;
    Node* parent;
    int row;
    rd::TreeNodeLink* tree_node;
    std::vector<std::unique_ptr<Node>> children;  // sized on first use, filled lazily
};

namespace {

template <class T>
T* as(void* element) {
    return static_cast<T*>(element);
}

// Row counts come from the elements, not from built nodes. A logical node lists its data objects
// and then its data sets; a data object lists its nested data objects and then its attributes; a
// data set has no children. child() maps rows in the same order.
int child_count(IEC_Tree_Model::Kind kind, void* element) {
    switch (kind) {
        case IEC_Tree_Model::kDevice:
            return static_cast<int>(as<rd::TIEC_Device>(element)->List_LDevice.size());
        case IEC_Tree_Model::kLDevice:
            return static_cast<int>(as<rd::TIEC_LDevice>(element)->List_LN.size());
        case IEC_Tree_Model::kLN: {
            const auto* ln = as<rd::TIEC_LN>(element);
            return static_cast<int>(ln->List_DO.size() + ln->List_DataSet.size());
        }
        case IEC_Tree_Model::kDO: {
            const auto* d = as<rd::TIEC_DO>(element);
            return static_cast<int>(d->List_DO.size() + d->List_DA.size());
        }
        case IEC_Tree_Model::kDA:
            return static_cast<int>(as<rd::TIEC_DA>(element)->List_DA.size());
        case IEC_Tree_Model::kDataSet:
            return 0;
    }
    return 0;
}

QString label(IEC_Tree_Model::Kind kind, void* element) {
    const auto text = [](std::string_view s) {
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    };
    switch (kind) {
        case IEC_Tree_Model::kDevice:
            return text(as<rd::TIEC_Device>(element)->fName);
        case IEC_Tree_Model::kLDevice:
            return text(as<rd::TIEC_LDevice>(element)->fName);
        case IEC_Tree_Model::kLN: {
            const auto* ln = as<rd::TIEC_LN>(element);
            // The prefix, class and instance are joined with no separator.
            return text(ln->fPrefix + ln->flnClass + ln->fInst);
        }
        case IEC_Tree_Model::kDO:
            return text(as<rd::TIEC_DO>(element)->fName.view());
        case IEC_Tree_Model::kDA:
            return text(as<rd::TIEC_DA>(element)->fName.view());
        case IEC_Tree_Model::kDataSet:
            return text(as<rd::TIEC_DataSet>(element)->fName);
    }
    return {};
}

QIcon icon(IEC_Tree_Model::Kind kind) {
    // Indexed by Kind, so the order must match the enum, from kDevice to kDataSet.
    static const QStyle::StandardPixmap kPixmaps[] = {
        QStyle::SP_ComputerIcon, QStyle::SP_DriveNetIcon,           QStyle::SP_DirIcon,
        QStyle::SP_FileIcon,     QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogListView,
    };
    return QApplication::style()->standardIcon(kPixmaps[kind]);
}

}  // namespace

IEC_Tree_Model::IEC_Tree_Model(QObject* parent) : QAbstractItemModel(parent) {}

IEC_Tree_Model::~IEC_Tree_Model() = default;

void IEC_Tree_Model::Set_Device(rd::TIEC_Device* device) {
    beginResetModel();
    // Destroying the old nodes clears their links before `device_` changes, all inside the reset
    // so views drop their indexes.
    root_.reset();
    device_ = device;
    node_count_ = 0;
    if (device_ != nullptr) {
        // An invisible root above the device node.
        root_ = std::make_unique<Node>(kDevice, nullptr, nullptr, 0, nullptr);
        root_->children.resize(1);
        root_->children[0] =
            std::make_unique<Node>(kDevice, device_, root_.get(), 0, &device_->TreeNode);
        node_count_ = 1;
    }
    endResetModel();
}

IEC_Tree_Model::Node* IEC_Tree_Model::node_of(const QModelIndex& index) const {
    // An invalid index stands for the root. This is nullptr when no device is shown, which callers
    // rule out by checking `root_` first.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

IEC_Tree_Model::Node* IEC_Tree_Model::child(Node* parent, int row) const {
    auto& children = parent->children;
    // An empty vector means not yet sized. Precondition: row is below the count, which index()
    // checks.
    if (children.empty()) {
        children.resize(static_cast<std::size_t>(child_count(parent->kind, parent->element)));
    }
    auto& slot = children[static_cast<std::size_t>(row)];
    if (slot) {
        return slot.get();
    }
    const auto r = static_cast<std::size_t>(row);
    Kind kind = kDevice;
    void* element = nullptr;
    rd::TreeNodeLink* link = nullptr;
    const auto take = [&](Kind k, auto* e) {
        kind = k;
        element = e;
        // Every element type used here has a TreeNode member, which the new node will write to.
        link = &e->TreeNode;
    };
    switch (parent->kind) {
        case kDevice:
            take(kLDevice, as<rd::TIEC_Device>(parent->element)->List_LDevice[r].get());
            break;
        case kLDevice:
            take(kLN, as<rd::TIEC_LDevice>(parent->element)->List_LN[r].get());
            break;
        case kLN: {
            auto* ln = as<rd::TIEC_LN>(parent->element);
            if (r < ln->List_DO.size()) {
                take(kDO, ln->List_DO[r].get());
            } else {
                // Rows past the data objects map to data sets. Example: 3 data objects and 2 data
                // sets, so row 4 is List_DataSet[1].
                take(kDataSet, ln->List_DataSet[r - ln->List_DO.size()].get());
            }
            break;
        }
        case kDO: {
            auto* d = as<rd::TIEC_DO>(parent->element);
            if (r < d->List_DO.size()) {
                take(kDO, d->List_DO[r].get());
            } else {
                take(kDA, d->List_DA[r - d->List_DO.size()].get());
            }
            break;
        }
        case kDA:
            take(kDA, as<rd::TIEC_DA>(parent->element)->List_DA[r].get());
            break;
        // Never reached through index(), because a data set's row count is 0.
        case kDataSet:
            break;
    }
    slot = std::make_unique<Node>(kind, element, parent, row, link);
    ++node_count_;
    return slot.get();
}

QModelIndex IEC_Tree_Model::index(int row, int column, const QModelIndex& parent) const {
    // Row and column are checked against rowCount, so child() never sees an index out of range.
    // The index's internal pointer is the Node.
    if (root_ == nullptr || column != 0 || row < 0 || row >= rowCount(parent)) {
        return {};
    }
    return createIndex(row, 0, child(node_of(parent), row));
}

QModelIndex IEC_Tree_Model::parent(const QModelIndex& child_index) const {
    if (!child_index.isValid()) {
        return {};
    }
    Node* p = node_of(child_index)->parent;
    // The device node's parent is the invisible root, which the view sees as the top level: an
    // invalid index.
    if (p == nullptr || p == root_.get()) {
        return {};
    }
    return createIndex(p->row, 0, p);
}

int IEC_Tree_Model::rowCount(const QModelIndex& parent) const {
    if (root_ == nullptr || parent.column() > 0) {
        return 0;
    }
    const Node* n = node_of(parent);
    // Counting reads the element lists, so rowCount never creates a node.
    return n == root_.get() ? 1 : child_count(n->kind, n->element);
}

int IEC_Tree_Model::columnCount(const QModelIndex&) const {
    return 1;
}

bool IEC_Tree_Model::hasChildren(const QModelIndex& parent) const {
    // Expand arrows show without building any children.
    return rowCount(parent) > 0;
}

QVariant IEC_Tree_Model::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const Node* n = node_of(index);
    switch (role) {
        case Qt::DisplayRole:
            return label(n->kind, n->element);
        case Qt::DecorationRole:
            return icon(n->kind);
        case Qt::ForegroundRole:
            // Data objects are blue, data sets dark green, and everything else black.
            return QBrush(n->kind == kDO        ? QColor(Qt::blue)
                          : n->kind == kDataSet ? QColor(Qt::darkGreen)
                                                : QColor(Qt::black));
        default:
            return {};
    }
}

Qt::ItemFlags IEC_Tree_Model::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

IEC_Tree_Model::Kind IEC_Tree_Model::Kind_Of(const QModelIndex& index) const {
    // An invalid index reports kDevice.
    return index.isValid() ? node_of(index)->kind : kDevice;
}

const rd::TIEC_DA* IEC_Tree_Model::DA_Of(const QModelIndex& index) const {
    return index.isValid() && Kind_Of(index) == kDA ? as<rd::TIEC_DA>(node_of(index)->element)
                                                    : nullptr;
}

const rd::TIEC_DataSet* IEC_Tree_Model::DataSet_Of(const QModelIndex& index) const {
    return index.isValid() && Kind_Of(index) == kDataSet
               ? as<rd::TIEC_DataSet>(node_of(index)->element)
               : nullptr;
}

}  // namespace gui
