#pragma once

// Turns the messages of a read into the rows of a record set; used by the reader and by the
// benchmark that times the conversion apart from the network.

#include "qorvanex.pb.h"

#include <memory>

namespace qx::data {

class RecordSet;

class StreamDecoder
{
public:
    explicit StreamDecoder(RecordSet &target);
    ~StreamDecoder();
    // The first message names the columns and starts the load; every message may bring rows.
    void add(const qorvanex::v1::ReadResponse &message);
    // Ends the load: the record set is open on its first row.
    void finish();

private:
    struct Columns;
    RecordSet &m_target;
    std::unique_ptr<Columns> m_columns;
};

} // namespace qx::data
