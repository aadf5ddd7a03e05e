#pragma once
class Scene;
// The loader and the objects that live for the whole process, found by name.
void BuildBootstrapScene(Scene& scene);
