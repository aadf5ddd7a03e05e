#pragma once
// The player hears once of each reason progress stops being saved; the store logs it.
class Engine;

void ToastStoreProblems(Engine& engine);
