#pragma once

#include <QString>

namespace qx::upgrade {

// Every message the upgrade program shows goes through here, so that tests can read them
// instead of facing a modal box.
class UpgradePrompt
{
public:
    enum class Kind { Information, Warning };
    virtual ~UpgradePrompt() = default;
    virtual void message(Kind kind, const QString &text) = 0;
};

// Modal message boxes captioned like the program.
class MessageBoxPrompt : public UpgradePrompt
{
public:
    void message(Kind kind, const QString &text) override;
};

} // namespace qx::upgrade
