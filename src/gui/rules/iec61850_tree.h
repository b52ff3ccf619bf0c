#pragma once

#include <QAbstractItemModel>
#include <memory>
#include <vector>

#include "readers/scl_reader.h"

namespace gui {

// The read-only tree of one SCL device: device, logical devices, logical nodes, data objects
// (nested ones inside), data attributes (nested ones inside) and the data sets of a logical
// node after its data objects. A station file holds tens of thousands of logical nodes and a
// million attributes, so a node's children are made only when the view asks for them (an
// expanded node's visible rows), never for the whole model up front.
class IEC_Tree_Model final : public QAbstractItemModel {
public:
    // The image of each level, as the tree shows it.
    enum Kind { kDevice = 0, kLDevice, kLN, kDO, kDA, kDataSet };

    explicit IEC_Tree_Model(QObject* parent);
    ~IEC_Tree_Model() override;

    // Shows `device` (nullptr: nothing). The device must outlive its showing.
    void Set_Device(core::readers::TIEC_Device* device);
    core::readers::TIEC_Device* Device() const { return device_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Kind Kind_Of(const QModelIndex& index) const;
    // The element of a data-attribute or data-set node, else nullptr.
    const core::readers::TIEC_DA* DA_Of(const QModelIndex& index) const;
    const core::readers::TIEC_DataSet* DataSet_Of(const QModelIndex& index) const;
    // How many nodes exist so far (the laziness made visible).
    std::size_t Node_Count() const { return node_count_; }

private:
    struct Node;
    Node* node_of(const QModelIndex& index) const;
    Node* child(Node* parent, int row) const;

    core::readers::TIEC_Device* device_ = nullptr;
    std::unique_ptr<Node> root_;
    mutable std::size_t node_count_ = 0;
};

}  // namespace gui
