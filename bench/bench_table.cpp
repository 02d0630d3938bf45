// Loading and first painting a table of 100,000 place cards, against the same for an empty
// table. Only the rows on screen get cells, so the two should stay close; the figure to read is
// the ratio of the two times.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "model/PlaceRoute.h"
#include "places/PlaceCardViewCell.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace {

using peregra::PlaceCardViewCell;
using peregra::PlaceRoute;
using namespace peregra::platform::ui;

class Cards : public TableViewDataSource {
public:
    explicit Cards(std::size_t count) {
        places.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            auto place = std::make_shared<PlaceRoute>();
            place->type = "unknown";
            place->trueType = "PlaceModel";
            place->trueID = std::to_string(i);
            place->title = "Place " + std::to_string(i);
            place->address = "Street " + std::to_string(i);
            place->description = "A place worth a walk, with a description long enough for two lines of text";
            place->rating = static_cast<double>(i % 101) / 10;
            places.push_back(std::move(place));
        }
    }
    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(places.size()); }
    std::unique_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath path) override {
        auto cell = std::make_unique<PlaceCardViewCell>(peregra::platform::net::HttpClient::shared());
        cell->configure(*places[static_cast<std::size_t>(path.row)]);
        return cell;
    }
    std::vector<std::shared_ptr<PlaceRoute>> places;
};

void loadAndPaint(benchmark::State& state) {
    Cards cards(static_cast<std::size_t>(state.range(0)));
    QImage frame(390, 844, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        TableView table;
        table.setRowHeight(PlaceCardViewCell::height);
        table.setDataSource(&cards);
        table.setSize(390, 844);
        table.show();  // the first load happens once the table is on screen
        QPainter painter(&frame);
        table.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
        table.hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
}
// A screenful (8 cards of 108 points in 844) tells the cost of the visible cards from that of
// the row count.
BENCHMARK(loadAndPaint)->Arg(0)->Arg(8)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    View::setAnimationsEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
