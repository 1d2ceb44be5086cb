// A batch of a load's row sets held natively, as the document's walk takes it: the
// de-duplication, the identity order, the split of the straight road and the COPY text work
// on it without an interpreter object per unit, row or child row.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/row_codec.hpp"

namespace pavix::db::binding {

// The row sets a batch was taken with and their stored identities, shared by the batches
// picked from it.
struct RowSetStore {
  std::vector<RowSet> rows;
  std::vector<std::string> identities;
};

class RowSetBatch {
 public:
  explicit RowSetBatch(std::shared_ptr<const RowSetStore> store,
                       std::vector<std::size_t> positions = {})
      : store_(std::move(store)), positions_(std::move(positions)) {}

  // A batch of every row set of the store, in store order.
  static RowSetBatch whole(std::shared_ptr<const RowSetStore> store) {
    std::vector<std::size_t> positions(store->rows.size());
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    return RowSetBatch(std::move(store), std::move(positions));
  }

  std::size_t size() const { return positions_.size(); }
  const RowSet& rows(std::size_t index) const { return store_->rows[positions_[index]]; }
  const std::string& identity(std::size_t index) const {
    return store_->identities[positions_[index]];
  }
  // A batch of the same store with the row sets at `picked` (indexes into this batch).
  RowSetBatch picked(const std::vector<std::size_t>& picked) const {
    std::vector<std::size_t> positions;
    positions.reserve(picked.size());
    for (std::size_t index : picked) positions.push_back(positions_[index]);
    return RowSetBatch(store_, std::move(positions));
  }

 private:
  std::shared_ptr<const RowSetStore> store_;
  std::vector<std::size_t> positions_;
};

}  // namespace pavix::db::binding
