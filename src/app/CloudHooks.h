#pragma once

// The request pipeline's hooks that need this application's screens: a session the cloud refuses
// (HTTP 401) opens the sign-in screen. Installed once at start (tests install it the same way).
void installCloudHooks();
