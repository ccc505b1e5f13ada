#pragma once
// A program's partial MeshHost (the scene's side, or the scene's and the controller's)
// completed with what a program without panels, view or preferences would answer.

#include "mesh/object/MeshHost.h"

#include <QString>

template <class SceneSide>
class WindowlessMeshHost : public SceneSide {
public:
    void RefreshLayerList() override {}
    void RefreshObjectInfo() override {}
    void ShowMaterialProperties() override {}
    bool TextureDisplay() const override { return true; }
    bool MakeViewContextCurrent() override { return false; }
    int MaximumTextureSize() const override { return 2048; }
    QString *TextureFolder() override { return &m_textureFolder; }
    bool ShowLayerWeights() const override { return false; }

private:
    QString m_textureFolder = QStringLiteral("textures/");
};
