/*
 * Declares the tenant's provider service, four calls that all work through one shared Backend, and
 * the helper that turns protobuf values into statement parameters.
 */
#pragma once

#include "Server.h"

#include "qorvanex.grpc.pb.h"

namespace qx::server {

// Tenant role: the client's commands, run in the session's member database on a connection of
// the session's role (qorvanex_user or qorvanex_admin).
class ProviderService final : public qorvanex::v1::Provider::Service
{
public:
    // The Backend is held by reference and must outlive the service; runServer declares it before
    // the services.
    explicit ProviderService(Backend &backend) : m_backend(backend) {}

    grpc::Status Read(grpc::ServerContext *context, const qorvanex::v1::ReadRequest *request,
                      grpc::ServerWriter<qorvanex::v1::ReadResponse> *writer) override;
    grpc::Status Execute(grpc::ServerContext *context,
                         const qorvanex::v1::ExecuteRequest *request,
                         qorvanex::v1::ExecuteResponse *response) override;
    grpc::Status ApplyUpdates(grpc::ServerContext *context,
                              const qorvanex::v1::ApplyUpdatesRequest *request,
                              qorvanex::v1::ApplyUpdatesResponse *response) override;
    grpc::Status ServerDate(grpc::ServerContext *context, const qorvanex::v1::Empty *request,
                            qorvanex::v1::ServerDateResponse *response) override;

private:
    // Shared by every call, so members used here must allow concurrent requests.
    Backend &m_backend;
};

// Turns request values into parameters in order: text, binary, or SQL null for any other kind.
std::vector<Param> toParams(const google::protobuf::RepeatedPtrField<qorvanex::v1::Value> &values);

} // namespace qx::server
