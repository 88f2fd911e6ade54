#pragma once

// Operations that the system keeps private (their names start with "_") are reached by tests
// through a specialisation of this template that the test defines; a class opens itself to it
// with `template<typename> friend struct TestAccess;`. The application never defines one.
template<typename T>
struct TestAccess;
