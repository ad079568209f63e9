#pragma once
// Fields of the machine-readable outputs (CSV and JSON lines) of pelorix8-cli.
#include <QString>

// `field` as one CSV field: quoted, with its quotes doubled, when it holds a comma, a quote or a
// line break.
QString Csv(const QString& field);
// `text` as a JSON string.
QString Json(const QString& text);
