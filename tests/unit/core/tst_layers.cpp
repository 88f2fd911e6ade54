// The layers of the source tree, read from the #include lines: app → features → platform → core.
// A folder includes only its own layer and those below; folders of one layer never include each
// other in a circle; every project include is written with its folder.
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Maps each top folder under src to its layer; a folder may include its own layer and any lower
// one. The table is built once, on first use.
const QHash<QString, int> &layers()
{
    static const QHash<QString, int> table{
        {QStringLiteral("core"), 0},     {QStringLiteral("cloud"), 1},      {QStringLiteral("messaging"), 1},
        {QStringLiteral("controls"), 1}, {QStringLiteral("account"), 2},    {QStringLiteral("home"), 2},
        {QStringLiteral("devices"), 2},  {QStringLiteral("automation"), 2}, {QStringLiteral("provisioning"), 2},
        {QStringLiteral("admin"), 2},    {QStringLiteral("services"), 2},   {QStringLiteral("app"), 3},
    };
    return table;
}

// The unit of the graph: a top folder, and each device kind's folder on its own.
QString nodeOf(const QString &relativePath)
{
    // Example: "devices/x/C.h" becomes the node "devices/x", and "home/B.h" becomes "home". A file
    // directly under devices, such as "devices/Base.h", has only two parts and stays "devices".
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    if (parts.size() > 2 && parts.first() == QLatin1String("devices"))
        return parts[0] + QLatin1Char('/') + parts[1];
    return parts.first();
}

int layerOf(const QString &node)
{
    // Only the first segment decides the layer, so "devices/x" gets the layer of devices (2). A
    // folder not in the table gets -1.
    return layers().value(node.section(QLatin1Char('/'), 0, 0), -1);
}

// One include: the nodes it links (from, to), plus the file and the include text, kept only for
// failure messages.
struct Edge
{
    QString from;
    QString to;
    QString file;
    QString include;
};

// Every quoted include of the given files, with the file relative to root.
QList<Edge> readEdges(const QString &root, QStringList *unpathed)
{
    // Only quoted includes match, so angle-bracket library includes never become edges. Spaces
    // before and after the '#' are allowed.
    static const QRegularExpression includeLine(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""));
    QList<Edge> edges;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = base.relativeFilePath(path);
        QFile file(path);
        // A file that cannot be opened is skipped without a report.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            const auto m = includeLine.match(line);
            if (!m.hasMatch())
                continue;
            const QString inc = m.captured(1);
            // Includes of generated .moc files are left out of the graph.
            if (inc.endsWith(QLatin1String(".moc")))
                continue;
            // An include without a folder becomes no edge; it is listed as "file: include" only
            // when the caller passes a list.
            if (!inc.contains(QLatin1Char('/'))) {
                if (unpathed)
                    unpathed->append(rel + QLatin1String(": ") + inc);
                continue;
            }
            // Include paths are written from the src root, so nodeOf reads them the same way as
            // the including file's own path.
            edges.append({nodeOf(rel), nodeOf(inc), rel, inc});
        }
    }
    return edges;
}

// A circle in the folder graph, as "a → b → a", or empty.
QString findCycle(const QHash<QString, QSet<QString>> &graph)
{
    // Depth-first search with three states: 0 not seen, 1 on the current path, 2 fully explored.
    QHash<QString, int> mark; // 1 on the path, 2 done
    QStringList path;
    std::function<QString(const QString &)> visit = [&](const QString &n) -> QString {
        mark[n] = 1;
        path.append(n);
        for (const QString &m : graph.value(n)) {
            if (mark.value(m) == 1)
                return (path.mid(path.indexOf(m)) << m).join(QStringLiteral(" → "));
            if (mark.value(m) == 0) {
                if (const QString c = visit(m); !c.isEmpty())
                    return c;
            }
        }
        path.removeLast();
        mark[n] = 2;
        return {};
    };
    // Sorting fixes the order in which searches start; neighbours come from a QSet, so their order
    // is not fixed.
    QStringList nodes = graph.keys();
    nodes.sort();
    for (const QString &n : nodes) {
        if (mark.value(n) == 0) {
            if (const QString c = visit(n); !c.isEmpty())
                return c;
        }
    }
    return {};
}

} // namespace

class TestLayers : public QObject
{
    Q_OBJECT

    const QString m_src = QStringLiteral(VANDU_SOURCE_DIR "/src");

private Q_SLOTS:
    void everyFolderHasALayer()
    {
        const QDir src(m_src);
        for (const QString &dir : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            // The assets folder holds no code and needs no layer.
            if (dir == QLatin1String("assets"))
                continue;
            QVERIFY2(layers().contains(dir), qPrintable(dir + QLatin1String(" is in no layer")));
        }
    }

    void includesNameTheirFolder()
    {
        QStringList unpathed;
        // Only the list of includes without a folder matters here; the edges are dropped.
        readEdges(m_src, &unpathed);
        QVERIFY2(unpathed.isEmpty(), qPrintable(unpathed.join(QLatin1Char('\n'))));
    }

    void noUpwardInclude()
    {
        QStringList upward;
        for (const Edge &e : readEdges(m_src, nullptr)) {
            const int from = layerOf(e.from);
            const int to = layerOf(e.to);
            // An include into a folder with no layer (-1) is reported as well. For example, cloud
            // (1) including home (2) is upward, while two layer-2 folders may include each other.
            if (to < 0 || to > from)
                upward << e.file + QLatin1String(" includes ") + e.include;
        }
        QVERIFY2(upward.isEmpty(), qPrintable(upward.join(QLatin1Char('\n'))));
    }

    void noCircle()
    {
        QHash<QString, QSet<QString>> graph;
        for (const Edge &e : readEdges(m_src, nullptr)) {
            // Includes inside one node are left out, since a folder including its own files is not
            // a circle.
            if (e.from != e.to)
                graph[e.from].insert(e.to);
        }
        const QString cycle = findCycle(graph);
        QVERIFY2(cycle.isEmpty(), qPrintable(cycle));
    }

    // The checks themselves catch what they are for: a fixture tree with an upward include and a circle.
    void checksCatchFaults()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto put = [&](const QString &rel, const QByteArray &text) {
            QDir(dir.path()).mkpath(QFileInfo(rel).path());
            QFile f(dir.filePath(rel));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        // Fixture: core (0) including home (2) is upward; home → devices/x → home is a circle;
        // Plain.h has no folder.
        put(QStringLiteral("core/A.h"), "#include \"home/B.h\"\n");
        put(QStringLiteral("home/B.h"), "#include \"devices/x/C.h\"\n#include \"Plain.h\"\n");
        put(QStringLiteral("devices/x/C.h"), "#include \"home/B.h\"\n");
        QStringList unpathed;
        const QList<Edge> edges = readEdges(dir.path(), &unpathed);
        QCOMPARE(unpathed, QStringList{QStringLiteral("home/B.h: Plain.h")});
        bool up = false;
        QHash<QString, QSet<QString>> graph;
        for (const Edge &e : edges) {
            // Unlike in noCircle, edges inside one node are not filtered out here; the fixture has
            // none.
            up = up || layerOf(e.to) > layerOf(e.from);
            graph[e.from].insert(e.to);
        }
        QVERIFY(up);
        QVERIFY(!findCycle(graph).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
