#pragma once

#include "Server.h"

#include "qorvanex.grpc.pb.h"

namespace qx::server {

// Base role: "where is member X", answered only to someone who knows the member's password.
class DirectoryService final : public qorvanex::v1::Directory::Service
{
public:
    explicit DirectoryService(Backend &backend) : m_backend(backend) {}

    grpc::Status LocateMember(grpc::ServerContext *context,
                              const qorvanex::v1::LocateMemberRequest *request,
                              qorvanex::v1::LocateMemberResponse *response) override;

private:
    Backend &m_backend;
};

} // namespace qx::server
