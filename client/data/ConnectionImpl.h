#pragma once

// The gRPC side of a Connection, shared by the files of this folder only.

#include "Connection.h"

#include "qorvanex.grpc.pb.h"

#include <grpcpp/grpcpp.h>

#include <memory>

namespace qx::data {

struct Connection::Impl
{
    std::shared_ptr<grpc::Channel> channel;
    std::unique_ptr<qorvanex::v1::Directory::Stub> directory;
    std::unique_ptr<qorvanex::v1::Session::Stub> session;
    std::unique_ptr<qorvanex::v1::Provider::Stub> provider;
};

namespace wire {

// Sets the deadline and the session token of one call.
void prepare(Connection &connection, grpc::ClientContext &context);

// Turns a failed call into ConnectionLostError or RemoteError.
[[noreturn]] void raise(Connection &connection, const grpc::Status &status);

void toValue(const QVariant &value, qorvanex::v1::Value *out);
FieldType fieldType(qorvanex::v1::Column::Type type);

} // namespace wire
} // namespace qx::data
