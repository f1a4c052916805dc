// Trading execution records that other domains carry.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::trading {

// Order: id (text), side (text, any), price and quantity (f64, any number),
// timestamp (u64); all required. Read from a map or from the sequence of its
// five values; in a map a key naming none of its fields (a text, or an index of
// 5 or more) is dropped with its value unread.
extern const codec::Record kOrder;
extern const codec::Type t_order;

// ---- params of the trading-execution operations ----
// Each is read from a map only: keys are texts, bytes or field indexes
// (positive fixint, uint 8, uint 64), unknown and repeated keys are refused,
// every field is required, and no value is checked beyond its type. Fields are
// written in declaration order, integers read into float fields as 64-bit
// floats. The shared field types come from `finance.hpp`.

// Execution schedules and market impact.
extern const codec::Record kFinanceTwap, kFinanceVwap, kFinanceMarketImpact;
// Order matching: a list of `Order`.
extern const codec::Type t_order_list;
extern const codec::Record kFinanceMatchOrders;
// Market-making quotes.
extern const codec::Record kFinanceAvellanedaStoikov, kFinanceGltQuotes, kFinanceLogitQuotes,
    kFinanceGlostenMilgromSpread, kFinanceExpectedPnlRate, kFinanceBreakevenAlpha;
// Order-book series.
extern const codec::Record kFinanceOfiSeries, kFinanceMicropriceSeries, kFinanceOrderBookImbalance,
    kFinanceQueueImbalance, kFinanceRealizedVolTick;
// Order-flow impact, surveillance, flow toxicity and trade arrivals.
extern const codec::Record kFinanceKyleLambda, kFinanceSurveillanceRisk, kFinanceVpinPm, kFinanceHawkesMle,
    kFinanceHardimanBouchaud;
// SABR volatility.
extern const codec::Record kFinanceSabrImpliedVol, kFinanceSabrSmile, kFinanceSabrCalibrate;

}  // namespace ov::protocol::trading
