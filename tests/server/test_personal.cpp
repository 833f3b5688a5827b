// The masks of personal data as users without the right see it.
#include "Personal.h"

#include <gtest/gtest.h>

using qx::server::maskAccountNumber;
using qx::server::maskResidentNumber;

TEST(PersonalData, ResidentNumbersKeepBirthDateAndSexDigitOnly)
{
    const std::pair<const char *, const char *> cases[] = {
        {"800101-1234567", "800101-1******"},
        {"8001011234567", "8001011******"},
        {" 800101 - 2345678 ", " 800101 - 2****** "},
        {"800101-1******", "800101-1******"}, // already masked: stays as it is
        {"R001", "R001"},                     // a room code in the payee column
        {"C0012", "C0012"},                   // a customer code
        {"", ""},
    };
    for (const auto &[value, masked] : cases)
        EXPECT_EQ(maskResidentNumber(value), masked) << value;
}

TEST(PersonalData, AccountNumbersKeepTheirLastFourDigits)
{
    const std::pair<const char *, const char *> cases[] = {
        {"110-234-567890", "***-***-**7890"},
        {"1002345678901", "*********8901"},
        {"12345", "12345"},
        {"", ""},
    };
    for (const auto &[value, masked] : cases)
        EXPECT_EQ(maskAccountNumber(value), masked) << value;
}
