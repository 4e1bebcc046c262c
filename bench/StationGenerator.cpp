/*
 * Copies a base station database and fills it with a benchmark catalog of drawn job thumbnails,
 * bolts, operations, actions, tools and families. generate() first turns the database's forced
 * writes off when they are on, then opens one connection. writeTools() and every catalog insert
 * run in that connection's single transaction, each through a statement prepared once and executed
 * again with new parameters. Generators are then set past the highest ids written, the transaction
 * is committed, the connection is closed and forced writes are restored. generateToolsOnly() is
 * generate() with no groups and no families.
 */
#include "StationGenerator.h"

#include "pictures/Bmp16.h"
#include "pictures/PictureGeometry.h"
#include "pictures/Placeholders.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbStatus.h"
#include "firebird/FbXpb.h"
#include "firebird/FbTransaction.h"

#include <QFile>
#include <QPainter>
#include <QtMath>

namespace {

// Prepares and executes a statement without parameters in `tr`; used for the fixed inserts and the
// SET GENERATOR lines.
void run(FbTransaction& tr, const QString& sql)
{
    FbStatement(tr, sql).execute();
}

// Shared by connect() and setForcedWrites(), so every attachment made here uses the same
// credentials.
const QString user = QStringLiteral("SYSDBA");
const QString password = QStringLiteral("masterkey");

// Whether the database writes each page through to the disk before going on.
bool forcedWrites(const QString& path)
{
    // Uses a connection of its own that is committed and closed before returning, so no attachment
    // of it is left when the setting is changed.
    FbConnection connection;
    StationGenerator::connect(connection, path);
    FbTransaction& tr = connection.defaultTransaction();
    tr.start();
    FbStatement st(tr, QStringLiteral("select MON$FORCED_WRITES from MON$DATABASE"));
    st.execute();
    // A missing MON$DATABASE row counts as off.
    const bool on = st.fetch() && st.integer(0) != 0;
    st.close();
    tr.commit();
    connection.close();
    return on;
}

// Stored in the database's header by an attachment that asks for it.
void setForcedWrites(const QString& path, bool on)
{
    // The setting travels in the attachment's DPB, so attaching alone applies it; the attachment
    // is detached right away.
    FbXpb dpb(FbXpb::Attachment);
    dpb.addString(isc_dpb_user_name, user.toUtf8());
    dpb.addString(isc_dpb_password, password.toUtf8());
    dpb.addInt(isc_dpb_force_write, on ? 1 : 0);
    FbStatus st;
    Firebird::IAttachment* attachment =
        FbApi::provider()->attachDatabase(st.get(), QFile::encodeName(path).constData(), dpb.length(), dpb.buffer());
    // A failed attach throws here, before `attachment` is used.
    st.check();
    // A successful detach ends the interface; only when detach fails is it released explicitly,
    // and the check() below then throws that error.
    attachment->detach(st.get());
    if (st.failed())
        attachment->release();
    st.check();
}

// A part drawing: one of a few outlines (flange, plate, bracket) with bolt holes, labelled
// with the job's name so that no two pictures are alike. Returns the hole centres as
// fractions of the picture.
QImage drawPart(int variant, const QString& label, QList<QPointF>* holes, int holeCount)
{
    // RGB16 matches the 16 bits per pixel that Bmp16 stores.
    QImage image(StandardPictureWidth, StandardPictureHeight, QImage::Format_RGB16);
    image.fill(QColor(0xFB, 0xFB, 0xF7));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1F, 0x2A, 0x44), 2.5));
    // The fill shifts with `variant`: variants 0 to 6 give red 0xDC down to 0xCA and blue 0xEC
    // down to 0xE0, so pictures with the same outline still differ.
    p.setBrush(QColor(0xDC - variant * 3, 0xE3, 0xEC - variant * 2));
    const QPointF c(380, 280);
    // variant % 3 picks the outline: 0 a circle of radius 220 around `c`, 1 a rounded rectangle, 2
    // an L-shaped polygon.
    switch (variant % 3) {
    case 0: p.drawEllipse(c, 220, 220); break;
    case 1: p.drawRoundedRect(QRectF(110, 90, 540, 380), 30, 30); break;
    default: {
        QPolygonF l;
        l << QPointF(120, 440) << QPointF(640, 440) << QPointF(640, 360) << QPointF(240, 360)
          << QPointF(240, 90) << QPointF(120, 90);
        p.drawPolygon(l);
    }
    }
    // Holes are filled with the background colour so they look cut out of the part.
    p.setBrush(QColor(0xFB, 0xFB, 0xF7));
    for (int i = 0; i < holeCount; ++i) {
        // Holes are spaced 360 / holeCount degrees apart, starting at the top (-90) and turned 10
        // degrees per variant; with 4 holes and variant 3 that gives -60, 30, 120 and 210 degrees.
        const qreal a = qDegreesToRadians(-90.0 + 360.0 * i / holeCount + 10 * variant);
        // Only the circle puts holes on a ring of radius 170; the other outlines set them in a row
        // at y 400 from x 170 with step 420 / (holeCount - 1), e.g. 170, 310, 450, 590 for 4
        // holes. qMax keeps a single hole from dividing by zero.
        const QPointF h = variant % 3 == 0 ? c + QPointF(170 * qCos(a), 170 * qSin(a))
                                           : QPointF(170 + i * (420.0 / qMax(1, holeCount - 1)), 400);
        p.drawEllipse(h, 15, 15);
        // Dividing by the picture size makes the markers independent of it; with holeCount 0 the
        // loop does not run and `holes` stays empty.
        holes->append(QPointF(h.x() / StandardPictureWidth, h.y() / StandardPictureHeight));
    }
    QFont font = p.font();
    font.setPixelSize(20);
    p.setFont(font);
    // The label box sits in the lower right corner, its text inset by 8 pixels.
    p.drawRect(QRectF(540, 530, 250, 60));
    p.drawText(QRectF(548, 530, 236, 60), Qt::AlignVCenter | Qt::AlignLeft, label);
    return image;
}

void writeTools(FbTransaction& tr)
{
    run(tr, QStringLiteral("INSERT INTO TT_TOOLTYPE VALUES (1, 'GWK-Schrauber', NULL, 'Type=GWK')"));
    run(tr, QStringLiteral("INSERT INTO TT_TOOLTYPE VALUES (2, 'ERGOSPIN', NULL, 'Type=ERGOSPIN')"));
    run(tr, QStringLiteral("INSERT INTO TT_TOOLTYPE VALUES (3, 'Handwerkzeug', NULL, 'Type=MANUAL')"));
    const char* params[] = {
        "(1, 1, 'String', 'IP', 'IP-Adresse', 1, 15, '1')", "(2, 1, 'Integer', 'PORT', 'Port', 2, 0, '1')",
        "(3, 2, 'String', 'SERIENNR', 'Seriennummer', 1, 12, '1')", "(4, 2, 'Float', 'MAX_NM', 'Max. Nm', 2, 0, '1')",
        "(5, 3, 'DateTime', 'KALIBRIERT', 'Kalibriert am', 1, 0, '1')"};
    for (const char* values : params)
        run(tr, QStringLiteral("INSERT INTO TT_PARAMS (FID, TOOLTYPE_ID, PARAMTYPE, NAME, DESCRIPTION, SEQ, STRLEN, SUBSET) "
                               "VALUES %1").arg(QLatin1String(values)));
    // Moves the generator past the five FIDs written above, so later inserts do not reuse them.
    run(tr, QStringLiteral("SET GENERATOR PARAMS_GEN TO 5"));
    FbStatement tool(tr, QStringLiteral("INSERT INTO TOOL (TOOL, TYP, NAME, SHORT, PRG) VALUES (?, ?, ?, ?, 0)"));
    FbStatement value(tr, QStringLiteral("INSERT INTO TT_VALUES (PARAMID, TOOL_ID, VAL) VALUES (?, ?, ?)"));
    FbStatement program(tr, QStringLiteral("INSERT INTO GWK (TOOL, PROGRAM, WKZGNR, DATEINAME, MODUS) VALUES (?, ?, ?, ?, ?)"));
    int programId = 0;
    for (int n = 1; n <= 10; ++n) {
        // Tools 1 to 4 are of type 1, 5 to 8 of type 2, 9 and 10 of type 3.
        const int type = n <= 4 ? 1 : n <= 8 ? 2 : 3;
        const QString name = QStringLiteral("%1 %2").arg(type == 1 ? QStringLiteral("GWK") : type == 2 ? QStringLiteral("EC-Spin")
                                                                                                         : QStringLiteral("Schlüssel"))
                                 .arg(n);
        tool.setInt(0, n);
        tool.setInt(1, type);
        tool.setText(2, name);
        tool.setText(3, name);
        tool.execute();
        // Each type owns a range of the parameters above: type 1 has 1 and 2, type 2 has 3 and 4,
        // type 3 only 5.
        const int firstParam = type == 1 ? 1 : type == 2 ? 3 : 5;
        const int lastParam = type == 1 ? 2 : type == 2 ? 4 : 5;
        for (int param = firstParam; param <= lastParam; ++param) {
            value.setInt(0, param);
            value.setInt(1, n);
            // A value that tells its parameter and tool apart, e.g. parameter 3 of tool 6 gives
            // "306".
            value.setText(2, QStringLiteral("%1").arg(param * 100 + n));
            value.execute();
        }
        // The type test sits in the loop condition, so only type 1 tools get programs.
        for (int k = 1; type == 1 && k <= 8; ++k) {
            program.setInt(0, n);
            // Program ids run on across the GWK tools, so program k of tool n is (n - 1) * 8 + k;
            // generate() relies on this when it picks programs.
            program.setInt(1, ++programId);
            program.setText(2, QString::number(k));
            program.setText(3, QStringLiteral("Programm %1 / %2 Nm").arg(k).arg(5 * k));
            program.setText(4, QStringLiteral("Drehmoment/Winkel"));
            program.execute();
        }
    }
    run(tr, QStringLiteral("SET GENERATOR TOOL_GEN TO 10"));
    // After the loop programId is 4 * 8 = 32.
    run(tr, QStringLiteral("SET GENERATOR GEN_GWK_ID TO %1").arg(programId));
}

} // namespace

StationGenerator::Result StationGenerator::generate(const QString& baseDatabase, const QString& target,
                                                    const Options& options)
{
    // QFile::copy does not overwrite, so an existing target fails here.
    if (!QFile::copy(baseDatabase, target))
        throw FbError(QStringLiteral("cannot copy %1 to %2").arg(baseDatabase, target));
    // The copy keeps the base's permissions, and a read-only base would leave a target the engine
    // cannot write.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    // With every page written through to the disk one by one, a station of a gigabyte takes
    // minutes: it is filled without, and gets the base's setting back at the end.
    const bool forced = forcedWrites(target);
    if (forced)
        setForcedWrites(target, false);

    FbConnection connection;
    connect(connection, target);
    FbTransaction& tr = connection.defaultTransaction();
    // Every row below, and those of writeTools(), go into this one transaction, committed only at
    // the end.
    tr.start();
    writeTools(tr);

    FbStatement part(tr, QStringLiteral("INSERT INTO PART (PART, SHORT, NAME, NODE, IMAGE, IMAGE_CRC, EXTENDED, THUMBNAIL) "
                                         "VALUES (?, ?, ?, ?, NULL, 0, 1, ?)"));
    FbStatement link(tr, QStringLiteral("INSERT INTO SEQPART (PART, ROOT, SEQ, TYP) VALUES (?, ?, ?, ?)"));
    FbStatement bolt(tr, QStringLiteral("INSERT INTO BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) VALUES (?, ?, ?, ?, 0)"));
    FbStatement marker(tr, QStringLiteral("INSERT INTO BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) VALUES (?, ?, ?, 20)"));
    FbStatement operation(tr, QStringLiteral("INSERT INTO AKTION_01 (VAR1, T, T_MIN, T_MAX, A, A_MIN, A_MAX, VORSCHRIFT, NAME) "
                                             "VALUES (?, 25, 23, 27, 45, 30, 60, 0, 'M8 Endanzug')"));
    FbStatement toolRow(tr, QStringLiteral("INSERT INTO AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT) VALUES (?, ?, ?, ?, 0)"));
    FbStatement action(tr, QStringLiteral("INSERT INTO AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) VALUES (?, ?, ?, 0, ?, ?)"));
    FbStatement sequence(tr, QStringLiteral("INSERT INTO ABLAUF (ABLAUF, AKTION) VALUES (?, ?)"));

    // One catalog entry with its picture and its link under `root` at `seq`.
    const auto addEntry = [&](int id, const QString& name, const QString& pictureName, int node,
                              const QByteArray& thumbnail, int root, int seq) {
        part.setInt(0, id);
        part.setText(1, name);
        part.setText(2, pictureName);
        part.setInt(3, node);
        part.setBlob(4, thumbnail);
        part.execute();
        link.setInt(0, id);
        link.setInt(1, root);
        link.setInt(2, seq);
        // TYP is 1 for a top-level entry (root 0) and 0 for one under a group.
        link.setInt(3, root == 0 ? 1 : 0);
        link.execute();
    };

    Result result;
    // Ids come from these counters: a group takes its id before its jobs, so with 20 jobs per
    // group group 2 is PART 22 and its jobs 23 to 42.
    int nextPart = 0, nextBolt = 0, nextAction = 0;
    for (int g = 1; g <= options.groups; ++g) {
        // The group's own row is written after its jobs, because its thumbnail is a mosaic of
        // their pictures.
        const int group = ++nextPart;
        QList<MosaicTile> tiles;
        for (int j = 1; j <= options.jobsPerGroup; ++j) {
            const int job = ++nextPart;
            const QString name = QStringLiteral("Bauteil %1-%2").arg(g, 2, 10, QLatin1Char('0')).arg(j, 2, 10, QLatin1Char('0'));
            QList<QPointF> holes;
            // (g + j) % 7 keeps the variant in 0 to 6.
            const QImage picture = drawPart((g + j) % 7, name, &holes, options.boltsPerJob);
            const QByteArray bytes = Bmp16::encode(picture);
            result.jobThumbnailBytes += bytes.size();
            addEntry(job, name, QStringLiteral("bauteil_%1").arg(job), 1, bytes, group, j);
            tiles.append({j, picture});

            // One final-torque operation per job: a GWK tool with its program, a rework row.
            const int var1 = job;
            operation.setInt(0, var1);
            operation.execute();
            // job % 4 spreads jobs over the four GWK tools; (gwkTool - 1) * 8 + 2 and + 8 are that
            // tool's 2nd and 8th programs, e.g. job 7 uses tool 4 with programs 26 and 32.
            const int gwkTool = 1 + job % 4;
            toolRow.setInt(0, var1);
            toolRow.setInt(1, gwkTool);
            toolRow.setInt(2, (gwkTool - 1) * 8 + 2);
            toolRow.setInt(3, 1);
            toolRow.execute();
            toolRow.setInt(1, gwkTool);
            toolRow.setInt(2, (gwkTool - 1) * 8 + 8);
            toolRow.setInt(3, 2);
            toolRow.execute();
            // One bolt per drawn hole, each with a marker at the hole's fraction, an action on the
            // job's operation and a sequence row numbered by the bolt's place in the job.
            for (int b = 0; b < holes.size(); ++b) {
                const int id = ++nextBolt;
                bolt.setInt(0, id);
                bolt.setText(1, QStringLiteral("S%1").arg(b + 1));
                bolt.setInt(2, job);
                bolt.setInt(3, b + 1);
                bolt.execute();
                marker.setInt(0, id);
                marker.setDouble(1, holes[b].x());
                marker.setDouble(2, holes[b].y());
                marker.execute();
                action.setInt(0, ++nextAction);
                action.setInt(1, id);
                action.setText(2, QStringLiteral("S%1 final torque").arg(b + 1));
                action.setInt(3, var1);
                action.setInt(4, var1);
                action.execute();
                sequence.setInt(0, b + 1);
                sequence.setInt(1, nextAction);
                sequence.execute();
            }
            ++result.jobs;
        }
        // The group goes to the top level (root 0) at seq g, with no picture name and its mosaic
        // as thumbnail.
        addEntry(group, QStringLiteral("Baugruppe %1").arg(g, 2, 10, QLatin1Char('0')), QString(), 0,
                 Bmp16::encode(composeMosaic(tiles)), 0, g);
        ++result.groups;
    }
    // The big group's jobs get pictures but no bolts, operations or actions, and only the first
    // 100 pictures go into its mosaic.
    if (options.bigGroupJobs > 0) {
        const int group = ++nextPart;
        QList<MosaicTile> tiles;
        for (int j = 1; j <= options.bigGroupJobs; ++j) {
            const int job = ++nextPart;
            const QString name = QStringLiteral("Teil %1").arg(j, 4, 10, QLatin1Char('0'));
            QList<QPointF> holes;
            // The three holes are drawn only for the picture; their positions are not stored.
            const QImage picture = drawPart(j % 7, name, &holes, 3);
            const QByteArray bytes = Bmp16::encode(picture);
            result.jobThumbnailBytes += bytes.size();
            addEntry(job, name, QStringLiteral("teil_%1").arg(job), 1, bytes, group, j);
            if (j <= 100)
                tiles.append({j, picture});
            ++result.jobs;
        }
        addEntry(group, QStringLiteral("Großgruppe"), QString(), 0, Bmp16::encode(composeMosaic(tiles)), 0,
                 options.groups + 1);
        ++result.groups;
        result.bigGroup = group;
    }
    // Generators are set to the highest ids written, so the application's own inserts continue
    // after them.
    run(tr, QStringLiteral("SET GENERATOR GEN_PART_ID TO %1").arg(nextPart));
    run(tr, QStringLiteral("SET GENERATOR GEN_BOLT_ID TO %1").arg(nextBolt));
    run(tr, QStringLiteral("SET GENERATOR GEN_AKTION_ID TO %1").arg(nextAction));
    run(tr, QStringLiteral("SET GENERATOR GEN_AKTION_01_ID TO %1").arg(nextPart));

    // Families: each holds a share of the groups, two models with masks of its own prefix.
    FbStatement family(tr, QStringLiteral("INSERT INTO FT_FAMILIES (GENERIC, NAME) VALUES (?, ?)"));
    FbStatement model(tr, QStringLiteral("INSERT INTO TOTALTYP (TOTALTYP, GENERIC, NAME, BARCODE) VALUES (?, ?, ?, ?)"));
    FbStatement member(tr, QStringLiteral("INSERT INTO PARTGROUP (GENERIC, PART, SEQ) VALUES (?, ?, ?)"));
    // Group g's PART is 1 + (g - 1) * groupStride, following the numbering of the loop above.
    const int groupStride = options.jobsPerGroup + 1;
    for (int f = 1; f <= options.families; ++f) {
        family.setInt(0, f);
        family.setText(1, QStringLiteral("Baureihe %1").arg(f));
        family.execute();
        for (int m = 1; m <= 2; ++m) {
            // Model ids are f * 10 + m, e.g. 31 and 32 for family 3; the generator is then set to
            // the highest, families * 10 + 2.
            model.setInt(0, f * 10 + m);
            model.setInt(1, f);
            model.setText(2, QStringLiteral("Modell %1.%2").arg(f).arg(m));
            // The "BR<f>-M<m>-" prefix differs for every model, so no two of these masks overlap.
            model.setText(3, QStringLiteral("BR%1-M%2-????").arg(f).arg(m));
            model.execute();
        }
        int seq = 0;
        // Groups are dealt out round-robin: with 50 groups and 5 families, family 2 gets groups 2,
        // 7, 12 and so on.
        for (int g = f; g <= options.groups; g += options.families) {
            member.setInt(0, f);
            member.setInt(1, 1 + (g - 1) * groupStride);
            member.setInt(2, ++seq);
            member.execute();
        }
    }
    run(tr, QStringLiteral("SET GENERATOR GEN_FT_FAMILIES_ID TO %1").arg(options.families));
    run(tr, QStringLiteral("SET GENERATOR GEN_TOTALTYP_ID TO %1").arg(options.families * 10 + 2));
    tr.commit();
    // A failing close throws before forced writes are restored.
    const QString error = connection.close();
    if (!error.isEmpty())
        throw FbError(error);
    // Restored on a fresh attachment, after the filling connection is closed.
    if (forced)
        setForcedWrites(target, true);
    return result;
}

void StationGenerator::generateToolsOnly(const QString& baseDatabase, const QString& target)
{
    // bigGroupJobs keeps its default of 0, so the result is the base plus tools and generators.
    Options none;
    none.groups = 0;
    none.families = 0;
    generate(baseDatabase, target, none);
}

void StationGenerator::connect(FbConnection& connection, const QString& path)
{
    connection.setDatabaseName(path);
    connection.setCredentials(user, password);
    connection.open();
}

QString StationGenerator::overlappingModelMask(int family, int model, int modelsPerFamily)
{
    const bool catchAll = model == modelsPerFamily && family % 50 == 0;
    QString mask = QStringLiteral("F%1-M").arg(family, 3, 10, QLatin1Char('0'))
        + (catchAll ? QStringLiteral("??") : QStringLiteral("%1").arg(model, 2, 10, QLatin1Char('0')))
        + QStringLiteral("-???\?-??");
    if (family % 2)
        mask += QStringLiteral("-?");
    return mask;
}
