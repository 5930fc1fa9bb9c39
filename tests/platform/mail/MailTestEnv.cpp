// Programs call MailComponentInit() in main; the tests do it once through a test environment.
#include "MailComponent.h"

#include <gtest/gtest.h>

namespace {
class MailEnvironment : public ::testing::Environment {
public:
    void SetUp() override { MailComponentInit(); }
};
const auto* const registered = ::testing::AddGlobalTestEnvironment(new MailEnvironment);
}  // namespace
