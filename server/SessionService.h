#pragma once

#include "Server.h"

#include "qorvanex.grpc.pb.h"

namespace qx::server {

// Tenant role: login of a member's user or administrator, session end, keep-alive and the
// administrator check that unlocks base-data windows.
class SessionService final : public qorvanex::v1::Session::Service
{
public:
    explicit SessionService(Backend &backend) : m_backend(backend) {}

    grpc::Status Login(grpc::ServerContext *context, const qorvanex::v1::LoginRequest *request,
                       qorvanex::v1::LoginResponse *response) override;
    grpc::Status Logout(grpc::ServerContext *context, const qorvanex::v1::Empty *request,
                        qorvanex::v1::Empty *response) override;
    grpc::Status KeepAlive(grpc::ServerContext *context, const qorvanex::v1::Empty *request,
                           qorvanex::v1::KeepAliveResponse *response) override;
    grpc::Status CheckAdmin(grpc::ServerContext *context,
                            const qorvanex::v1::CheckAdminRequest *request,
                            qorvanex::v1::CheckAdminResponse *response) override;

private:
    Backend &m_backend;
};

// Clears the session markers of the member row (administrator) or the user row, as the end of
// a session does; used by Logout and when an idle session expires. Errors are logged only.
void clearSessionMarkers(Backend &backend, const SessionState &session);

// Delphi-style trim: blanks and control characters off both ends.
std::string trimBlanks(const std::string &s);
// ASCII upper case: the administrator password compares without case.
std::string upperAscii(std::string s);

} // namespace qx::server
